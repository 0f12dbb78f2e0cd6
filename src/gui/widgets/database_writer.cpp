#include "database_writer.h"

#include <exception>

#include "app/interaction.h"
#include "app/log.h"
#include "base/error.h"

namespace vmx::gui {

GuardEnd RunGuarded(app::Prompter* prompter, const WriteBody& body) {
    try {
        body();
        return GuardEnd::Done;
    } catch (const vmx::SilentCancel&) {
        return GuardEnd::Cancelled;
    } catch (const std::exception& e) {
        // An engine failure was logged with its codes where it arose; one line per failure.
        if (dynamic_cast<const app::EngineError*>(&e) == nullptr) app::Log(e.what());
        if (prompter != nullptr) prompter->ShowFailure(e);
        return GuardEnd::Failed;
    }
}

DatabaseWriter WriterOver(app::Prompter* prompter) {
    return [prompter](const WriteBody& body) { return RunGuarded(prompter, body) == GuardEnd::Done; };
}

}  // namespace vmx::gui
