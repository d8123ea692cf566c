#include "FakeProcessStarter.h"

namespace pakton::test {

namespace {

// The caller owns the process; the starter watches it through a shared owner that the
// caller's unique pointer holds alive.
class TOwnedFake final : public TStartedProcess {
public:
  explicit TOwnedFake(std::shared_ptr<TFakeProcess> process) : FProcess(std::move(process)) {
    FProcess->OnFinished = [this](int exitCode) {
      if (OnFinished) OnFinished(exitCode);
    };
  }
  ~TOwnedFake() override { FProcess->OnFinished = nullptr; }
  bool Running() const override { return FProcess->Running(); }
  void Terminate() override { FProcess->Terminate(); }

private:
  std::shared_ptr<TFakeProcess> FProcess;
};

}  // namespace

std::unique_ptr<TStartedProcess> TFakeProcessStarter::Start(const QString& program,
                                                            const QStringList& arguments) {
  auto process = std::make_shared<TFakeProcess>();
  process->Program = program;
  process->Arguments = arguments;
  Started.push_back(process);
  return std::make_unique<TOwnedFake>(std::move(process));
}

}  // namespace pakton::test
