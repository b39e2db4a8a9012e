// A parameter transfer of one bench, run as the service program runs it.
#include "service/param_transfer_run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "link/command_slot.h"
#include "link/link.h"
#include "service/param_read_back.h"

namespace {

// The machine passes the benches not ticked after this one's last parameter; Ctrl-C then
// finds the transfer done, its file in place: a success, not "cancelled".
TEST(ParamTransferRun, CtrlCAfterTheLastParameterIsNoCancel)
{
    QTemporaryDir dir;
    Link link;
    ParamReadBack readBack(link);
    const ParameterList names{};
    ParamTransferSettings s;
    s.File = dir.filePath(QStringLiteral("b.par"));
    s.TracePath = dir.filePath(QStringLiteral("trace.txt"));
    s.Last = 2;
    s.StepMs = 20;
    ParamTransferRun run(link, readBack, names, 0, s);
    run.Start();
    RxFrame value;
    value.Start = kAck;
    value.Code = 0x49;
    value.Length = 2;
    value.Data[0] = '7';
    for (int guard = 0; guard < 1000 && run.Transfer().TransferBench == 0; ++guard) {
        const int state = run.Transfer().TransferState;
        if (state == 3 || state == 5)
            run.Claimed(value); // the bench's answer to the load's read-back, or to the read
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the step timer
    }
    ASSERT_EQ(run.Transfer().TransferBench, 1) << run.Message() << " state " << run.Transfer().TransferState;
    ASSERT_FALSE(run.Finished());
    run.Cancel();
    EXPECT_TRUE(run.Succeeded()) << run.Message();
    EXPECT_EQ(run.Message(), "Successful Upload");
    QFile file(s.File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("// "), 3);
}

} // namespace
