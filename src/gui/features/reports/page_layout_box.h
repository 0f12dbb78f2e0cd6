#pragma once
// The page layout of a report's options: orientation and the number of columns, as the
// measurement reports and the catalogue keep them.
#include <QGroupBox>

class QRadioButton;
class QSpinBox;

namespace vmx::gui {

class PageLayoutBox : public QGroupBox {
    Q_OBJECT
public:
    explicit PageLayoutBox(QWidget* parent = nullptr);

    void SetLayout(bool landscape, int columns);
    bool Landscape() const;
    int Columns() const;

private:
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QSpinBox* columns_ = nullptr;
};

}  // namespace vmx::gui
