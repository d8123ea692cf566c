/*
 * Makes Qt controls that carry an object name from the start, passing each through Named, which
 * keeps the concrete type. The parent owns the control; with a null parent the caller does.
 */
#include "creator/NamedControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace pakton {

namespace {

template <class TControl>
TControl* Named(TControl* control, const char* name) {
  // Names are read as Latin-1 but captions as UTF-8, so umlauts belong in captions only.
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

}  // namespace

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption) {
  return Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

QSpinBox* NewSpinBox(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setRange(minimum, maximum);
  // A number needs no more room than its digits, whatever the row offers.
  spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return spin;
}

QLineEdit* NewLineEdit(QWidget* parent, const char* name) { return Named(new QLineEdit(parent), name); }

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
  return Named(new QPushButton(QString::fromUtf8(caption), parent), name);
}

}  // namespace pakton
