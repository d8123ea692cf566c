// A program that runs as a single instance named "probe", for the single-instance test.
// The first instance prints "first" and then one JSON line per later start with the
// arguments and working folder it handed over; it ends when those arguments hold "--quit".
// A later start exits with 3 once handed over, 4 when the first did not answer.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "gui/SingleInstance.h"

namespace {

void PrintLine(const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pakton::TSingleInstance instance(QStringLiteral("probe"));
  switch (instance.Start(app.arguments().mid(1))) {
    case pakton::TInstanceRole::irHandedOver: return 3;
    case pakton::TInstanceRole::irUnreachable: return 4;
    case pakton::TInstanceRole::irFirst: break;
  }
  QObject::connect(&instance, &pakton::TSingleInstance::ArgumentsReceived,
                   [&app](const QStringList& arguments, const QString& folder) {
                     const QJsonObject message{{"arguments", QJsonArray::fromStringList(arguments)},
                                               {"folder", folder}};
                     PrintLine(QJsonDocument(message).toJson(QJsonDocument::Compact));
                     if (arguments.contains(QStringLiteral("--quit"))) app.quit();
                   });
  PrintLine("first");
  return QCoreApplication::exec();
}
