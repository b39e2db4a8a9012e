/*
 * Asked resets the bound to kFirstBoundMs. Each reply after the first adds its gap to a ring of
 * the last kGaps gaps, and the bound becomes twice their median.
 */
#include "link/reply_pacing.h"

#include <algorithm>

void ReplyPacing::Asked(int64_t ms)
{
    known_ = true;
    replied_ = false;
    last_ = ms;
    bound_ = kFirstBoundMs;
    count_ = 0;
    next_ = 0;
}

void ReplyPacing::Replied(int64_t ms)
{
    if (replied_) {
        // A gap from clock times that came out of order counts as 0.
        gaps_[size_t(next_)] = std::max<int64_t>(0, ms - last_);
        next_ = (next_ + 1) % kGaps;
        count_ = std::min(count_ + 1, kGaps);
        std::array<int64_t, kGaps> sorted = gaps_;
        const auto end = sorted.begin() + count_;
        const auto middle = sorted.begin() + count_ / 2;
        std::nth_element(sorted.begin(), middle, end);
        int64_t median = *middle;
        if (count_ % 2 == 0) {
            // Even count: the mean of the two middle gaps, the lower one being the largest below.
            const int64_t lower = *std::max_element(sorted.begin(), middle);
            median = (lower + median) / 2;
        }
        // Gaps 40, 60 and 80 give a median of 60 and a bound of 120. Gaps 30 and 40 give 35, so
        // 70, which is raised to the 100 floor.
        bound_ = std::max(kFloorMs, 2 * median);
    }
    known_ = true;
    replied_ = true;
    last_ = ms;
}
