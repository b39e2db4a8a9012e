/*
 * Each request goes to the bench's slot in the link by bench index. When a read-back helper was
 * given, a load is sent through it instead, so the loaded parameter is also read back.
 */
#include "service/link_param_requests.h"

#include "link/link.h"
#include "service/param_read_back.h"

void LinkParamRequests::SendLoad(int bench, uint16_t number)
{
    if (readBack_)
        readBack_->Load(bench, number);
    else
        link_.Benches[size_t(bench)].RequestLoadFlashParameters(number);
}

void LinkParamRequests::SendRead(int bench, uint16_t number)
{
    link_.Benches[size_t(bench)].RequestReadFlashParameters(number);
}

void LinkParamRequests::SendWrite(int bench, uint16_t number, const uint8_t* text, int length)
{
    link_.Benches[size_t(bench)].RequestWriteFlashParameters(number, text, length);
}

void LinkParamRequests::SendStore(int bench, uint16_t number)
{
    link_.Benches[size_t(bench)].RequestStoreFlashParameters(number);
}
