#pragma once
// Taking care of databases: "Pack DB", the backup/restore manager, the data-transfer window
// ("Copy DB") and "Test/Cure DB..." for tables of the oldest format.
#include "shell/feature.h"

namespace vmx::gui {

class DatabaseFeature : public Feature {
    Q_OBJECT
public:
    explicit DatabaseFeature(Workbench& workbench, QObject* parent = nullptr);

    void Contribute(ShellBuilder& shell) override;
    void UpdateEnabling(const EnablingState& state) override;
    void Retranslate() override;

private:
    void Pack();
    void BackupManager();
    void Transfer();
    void TestCure();

    QAction* pack_ = nullptr;
    QAction* backupManager_ = nullptr;
    QAction* transfer_ = nullptr;
    QAction* testCure_ = nullptr;
};

}  // namespace vmx::gui
