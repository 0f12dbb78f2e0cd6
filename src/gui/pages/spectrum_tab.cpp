/*
 * Draws the shown measurement's preview chart between an info line and a comment line, and lays
 * the point's spectrum mask over it. Draw takes the record and settings from the shared page
 * state, and its result tells the caller whether there is a chart to show. The two labels are
 * filled separately through SetInfo and SetComment.
 */
#include "spectrum_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/error.h"
#include "graphs/spectrum_mask.h"
#include "page_context.h"
#include "page_rules.h"
#include "preview_chart.h"

namespace vmx::gui {

SpectrumTab::SpectrumTab(const PageContext& page, QWidget* parent) : QWidget(parent), page_(page) {
    setObjectName(kTabSpectrum);
    info_ = new QLabel(this);
    info_->setObjectName("lblSpectrumInfo");
    QFont bold = info_->font();
    bold.setBold(true);
    info_->setFont(bold);
    preview_ = new PreviewChart(this);
    comment_ = new QLabel(this);
    comment_->setObjectName("lblSpectrumComment");
    comment_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info_);
    layout->addWidget(preview_, 1);
    layout->addWidget(comment_);
}

void SpectrumTab::Clear(const QString& info) {
    preview_->Clear();
    comment_->clear();
    info_->setText(info);
}

bool SpectrumTab::Draw() {
    const auto& rec = page_.rec;
    if (!page_.IsDecoded() || !HasPreview(rec.DataKind)) return false;
    // The mask is added only once the record itself is drawn; a record the chart refuses ends
    // here.
    if (!preview_->DrawRecord(rec, rec.Quantity, false, page_.ThreeLineValues())) return false;
    // The point's spectrum mask, as the graph window draws it over the same record.
    if (page_.ctx != nullptr) {
        // A mask that cannot be read costs only the overlay: the error text goes to the status,
        // the drawn spectrum stays and the result is still true.
        try {
            preview_->ShowMask(vmx::graphs::SpectrumMaskSeries(*page_.ctx, rec, rec.Quantity, false).points);
        } catch (const vmx::Error& e) {
            page_.Status(QString::fromStdString(e.what()));
        }
    }
    return true;
}

void SpectrumTab::SetInfo(const QString& info) { info_->setText(info); }
void SpectrumTab::SetComment(const QString& comment) { comment_->setText(comment); }

}  // namespace vmx::gui
