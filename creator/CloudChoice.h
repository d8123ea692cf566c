#pragma once
// The group "Cloud Upload" of the name step: where the package goes after it is made, and
// a button per service that authorises the program with it before the first upload.

#include <QGroupBox>

#include <array>

#include "creator/cloud/CloudRules.h"

class QPushButton;
class QRadioButton;

namespace pakton {

class TCloudChoice : public QGroupBox {
  Q_OBJECT
public:
  explicit TCloudChoice(QWidget* parent = nullptr);

  TCloudService Service() const;
  // A job's value 0..4; anything else is "nein".
  void SetService(int jobValue);

signals:
  void AuthoriseClicked(pakton::TCloudService service);

private:
  std::array<QRadioButton*, 5> FChoices{};  // in job-value order
};

}  // namespace pakton
