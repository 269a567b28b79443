// Compacts a data file and kills itself with SIGKILL at the named step, as a
// crash or "kill -9" would end the program there:
//
//     CompactUntilKilled <data file> restoring|rebuilt|replaced [slow]
//
// With "slow" the engine's services answer "not ready" a few times before the
// first output of each job, as they do under load, while the job goes on.
// Prints the step's name before it dies. Exits with 0 when the compaction
// ended without reaching the step, with 1 and the error when it failed.

#include "XoDBFileCompactor.h"
#include "qvErrorReport.h"

#include <QCoreApplication>
#include <QString>

#include <ibase.h>

#include <csignal>
#include <cstdio>

namespace {

// The engine's services, slow to give the first answer of a job.
class TSlowServices : public IXoServiceSession {
public:
    void Start(const TFbParamBlock& AAction) override { FReal->Start(AAction); }
    QByteArray Query(const QByteArray& AItems) override
    {
        if (FQuiet-- > 0) {
            QByteArray answer(16, '\0');
            answer[0] = static_cast<char>(isc_info_svc_line);
            answer[3] = static_cast<char>(isc_info_data_not_ready);
            answer[4] = static_cast<char>(isc_info_end);
            return answer;
        }
        return FReal->Query(AItems);
    }
    void Detach() override { FReal->Detach(); }

private:
    std::unique_ptr<IXoServiceSession> FReal = TXoDBFileCompactor::AttachEngineServices();
    int FQuiet = 3;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && !(argc == 4 && QByteArray(argv[3]) == "slow")) {
        std::fprintf(stderr, "usage: %s <data file> restoring|rebuilt|replaced [slow]\n", argv[0]);
        return 2;
    }
    if (argc == 4)
        TXoDBFileCompactor::SetServiceSessionFactory([] { return std::make_unique<TSlowServices>(); });
    const QByteArray wanted = argv[2];
    TXoDBFileCompactor::SetStepObserver([&wanted](TCompactStep AStep) {
        const char* name = AStep == TCompactStep::csRestoring ? "restoring"
                           : AStep == TCompactStep::csRebuilt ? "rebuilt"
                                                              : "replaced";
        if (wanted != name)
            return;
        std::printf("%s\n", name);
        std::fflush(stdout);
        std::raise(SIGKILL);
    });
    try {
        TXoDBFileCompactor::Compact(QString::fromLocal8Bit(argv[1]));
    } catch (...) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qUtf8Printable(ErrorMessageOf(std::current_exception())));
        return 1;
    }
    return 0;
}
