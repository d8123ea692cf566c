/*
 * Builds the window that shows a running download and refreshes its figures each time ShowProgress
 * is called. The constructor fills in what stays fixed, the file name, source and target.
 * ShowProgress works out bar, rate and times from its three arguments alone, so no earlier call
 * matters. A click on the button just emits CancelClicked; stopping the transfer is up to whoever
 * is connected.
 */
#include "creator/DownloadDialog.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pakton {

namespace {

QLabel* Value(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// 3665 seconds are 1 hour and 61 % 60 = 1 minute, so "1:01:05"; minutes get a leading zero only
// when hours stand before them.
QString DurationText(qint64 seconds) {
  const qint64 hours = seconds / 3600, minutes = seconds / 60 % 60;
  const QString rest = QStringLiteral("%1:%2").arg(minutes, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(rest) : rest;
}

TDownloadDialog::TDownloadDialog(const QUrl& source, const QString& target, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgDownload"));
  setWindowTitle(QStringLiteral("Downloading"));
  setMinimumWidth(480);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  lblFile = Value(this, "lblFile", QFileInfo(source.path()).fileName());
  lblFrom = Value(this, "lblFrom", source.toDisplayString());
  lblTo = Value(this, "lblTo", target);
  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName(QStringLiteral("pbProgress"));
  // An empty range makes the bar a busy indicator until ShowProgress is given a total.
  pbProgress->setRange(0, 0);
  lblRate = Value(this, "lblRate");
  lblRemaining = Value(this, "lblRemaining");
  lblElapsed = Value(this, "lblElapsed", DurationText(0));
  form->addRow(QStringLiteral("Datei :"), lblFile);
  form->addRow(QStringLiteral("von"), lblFrom);
  form->addRow(QStringLiteral("nach"), lblTo);
  form->addRow(QStringLiteral("Fortschritt :"), pbProgress);
  form->addRow(QStringLiteral("Durchsatz :"), lblRate);
  form->addRow(QStringLiteral("Zeit verbleibend:"), lblRemaining);
  form->addRow(QStringLiteral("Zeit bisher :"), lblElapsed);
  layout->addLayout(form);
  btnCancel = new QPushButton(QStringLiteral("Abbruch"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  layout->addWidget(btnCancel, 0, Qt::AlignRight);
  connect(btnCancel, &QPushButton::clicked, this, &TDownloadDialog::CancelClicked);
}

void TDownloadDialog::ShowProgress(qint64 received, qint64 total, qint64 elapsedMs) {
  const QLocale german(QLocale::German);
  if (total > 0) {
    pbProgress->setRange(0, 1000);
    // Counted in thousandths, since byte counts may not fit the bar's int: 3 MB of 8 MB is 375.
    pbProgress->setValue(static_cast<int>(received * 1000 / total));
  }
  const double seconds = elapsedMs / 1000.0;
  // The average since the start, not the current speed; 0 while no time has passed, which avoids
  // dividing by zero.
  const double rate = seconds > 0 ? received / seconds : 0;
  lblRate->setText(german.formattedDataSize(static_cast<qint64>(rate)) + QStringLiteral("/s"));
  lblElapsed->setText(DurationText(elapsedMs / 1000));
  // 30 MB of 90 MB after 10 s is 3 MB/s, so the other 60 MB take 20 s: "0:20". Without a total or
  // a rate the field is empty.
  lblRemaining->setText(total > 0 && rate > 0 ? DurationText(static_cast<qint64>((total - received) / rate))
                                              : QString());
}

}  // namespace pakton
