#pragma once
// Controls made with their object names, by which the help and the tests find them.

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace pakton {

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption);
QSpinBox* NewSpinBox(QWidget* parent, const char* name, int minimum, int maximum);
QLineEdit* NewLineEdit(QWidget* parent, const char* name);
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption);

}  // namespace pakton
