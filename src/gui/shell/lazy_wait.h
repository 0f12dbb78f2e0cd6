#pragma once
// Shows the wait window only once a long operation reports progress, so that the questions
// asked before it do not sit on top of an empty wait window.
#include "app/interaction.h"
#include "wait_window.h"

namespace vmx::gui {

class LazyWait final : public vmx::app::ProgressSink {
public:
    explicit LazyWait(WaitWindow* wait) : wait_(wait) {}
    ~LazyWait() override {
        if (shown_) wait_->HideWait();
    }
    LazyWait(const LazyWait&) = delete;
    LazyWait& operator=(const LazyWait&) = delete;
    void SetCaption(const std::string& caption) override {
        Ensure();
        if (wait_ != nullptr) wait_->SetCaption(caption);
    }
    void SetMaximum(std::int64_t maximum) override {
        Ensure();
        if (wait_ != nullptr) wait_->SetMaximum(maximum);
    }
    void SetPosition(std::int64_t position) override {
        if (wait_ != nullptr) wait_->SetPosition(position);
    }
    void Step(std::int64_t n) override {
        if (wait_ != nullptr) wait_->Step(n);
    }
    bool Cancelled() override { return wait_ != nullptr && wait_->Cancelled(); }

private:
    void Ensure() {
        if (shown_ || wait_ == nullptr) return;
        wait_->ShowWait(QString(), 0, WaitWindow::ProgressBar);
        shown_ = true;
    }
    WaitWindow* wait_;
    bool shown_ = false;
};

}  // namespace vmx::gui
