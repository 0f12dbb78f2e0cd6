#pragma once
// The "Mask" tab of a measuring point: the masks linked to it, the details of a spectrum mask,
// and renaming, unlinking and deleting them; "Show mask" opens the editor of a linear mask, and a
// spectrum mask (or a new one) over a blank spectrum of the page's shape in the graph window.
#include <QWidget>
#include <cstdint>
#include <functional>

#include "database_writer.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vmx::app {
class Prompter;
}
namespace vmx::storage {
class TdmData;
}

namespace vmx::gui {

// What "Show mask" needs to open a blank spectrum of the page's shape in a graph window, where
// the mask is drawn, created, edited and saved.
struct BlankSpectrumRequest {
    vmx::storage::TdmData* data = nullptr;  // the point's database
    std::int64_t pointId = 0;
    std::int64_t maskId = 0;  // the chosen spectrum mask, 0 for a new one
    int dataType = 0;         // FFT or 1/3 octave
    int mode = 0;             // A, V, S
    std::int64_t lines = 0;
    std::int64_t minFrq = 0, maxFrq = 0;
};
// Opens the window and returns once it is closed.
using SpectrumMaskOpener = std::function<void(const BlankSpectrumRequest&)>;

class MaskPage : public QWidget {
    Q_OBJECT
public:
    explicit MaskPage(QWidget* parent = nullptr);

    void SetPrompter(vmx::app::Prompter* prompter) { prompter_ = prompter; }
    // How the page writes (default: the boundary over its prompter).
    void SetWriter(DatabaseWriter writer) { writer_ = std::move(writer); }
    // Without an opener "Show mask" works on linear masks only (no graph window to open).
    void SetSpectrumMaskOpener(SpectrumMaskOpener opener);

    // The point's masks; nullptr clears the page.
    void ShowPoint(vmx::storage::TdmData* ctx, std::int64_t pointId, bool readOnly);
    void Refresh();

    // The current entry's mask, 0 when none.
    std::int64_t CurrentMaskId() const;
    // The page's commands; false when nothing changed (no entry, answered No, failure shown).
    bool RenameCurrent();
    bool UnlinkCurrent();
    bool DeleteCurrent();
    void ShowMask();

    QListWidget* List() const { return list_; }
    QSpinBox* LineCountBox() const { return lineCount_; }
    QLabel* LineCountLabel() const { return lineCountText_; }
    QComboBox* DataTypeBox() const { return dataType_; }
    QComboBox* ModeBox() const { return mode_; }
    QSpinBox* MinFrequencyBox() const { return minFrq_; }
    QSpinBox* MaxFrequencyBox() const { return maxFrq_; }
    QPushButton* ShowMaskButton() const { return showMask_; }
    // "Add bearing type": kept hidden, as the look-up of the point's bearing type it belongs to.
    QPushButton* AddBearingTypeButton() const { return addBearingType_; }
    void AddBearingType();

signals:
    // After a link or mask went: whether the point has any mask left (its tree picture follows).
    void masksChanged(qint64 pointId, bool hasMask);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Retranslate();
    void CurrentChanged();
    void UpdateEnabling();
    bool CurrentIsLinear() const;
    QString CurrentName() const;
    bool Write(const WriteBody& body);

    vmx::app::Prompter* prompter_ = nullptr;
    DatabaseWriter writer_;
    SpectrumMaskOpener opener_;
    vmx::storage::TdmData* ctx_ = nullptr;
    std::int64_t pointId_ = 0;
    bool readOnly_ = false;
    bool empty_ = true;

    QLabel* listLabel_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* dataTypeLabel_ = nullptr;
    QComboBox* dataType_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLabel* lineCountLabel_ = nullptr;
    QSpinBox* lineCount_ = nullptr;
    QLabel* lineCountText_ = nullptr;
    QLabel* minFrqLabel_ = nullptr;
    QSpinBox* minFrq_ = nullptr;
    QLabel* maxFrqLabel_ = nullptr;
    QSpinBox* maxFrq_ = nullptr;
    QPushButton* showMask_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* unlink_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* addBearingType_ = nullptr;
};

}  // namespace vmx::gui
