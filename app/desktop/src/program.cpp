#include "desktop/program.h"

#include <cstdio>

#include "app/app_state.h"
#include "app/download.h"
#include "app/user_cookies.h"
#include "desktop/main_window.h"
#include "platform/ui/application.h"

namespace fernwick::desktop {
namespace {

// Runs when the program ends, however run_program leaves: no worker may
// still read the state when it is released.
class ReleaseAtEnd {
public:
    ReleaseAtEnd(std::unique_ptr<AppState>& state, DownloadWorkers& workers) : state_(state), workers_(workers) {}
    ~ReleaseAtEnd()
    {
        workers_.stop_all();
        app_state_release(state_);
    }
    ReleaseAtEnd(const ReleaseAtEnd&) = delete;
    ReleaseAtEnd& operator=(const ReleaseAtEnd&) = delete;

private:
    std::unique_ptr<AppState>& state_;
    DownloadWorkers& workers_;
};

} // namespace

int run_program(int& argc, char** argv)
{
    platform::ui::Application application(argc, argv, kFontFamily, kFontPointSize, kToolkitLanguage);
    std::unique_ptr<AppState> state = app_state_init();
    DownloadWorkers workers;
    ReleaseAtEnd release(state, workers);
    load_skin_engine(*state);
    // The user's own cookies, as the terminal reads them; a bad file is told and left unused.
    if (const std::string problem = use_configured_cookies(); !problem.empty())
        std::fprintf(stderr, "fernwick: %s; its cookies are not used\n", problem.c_str());
    MainWindow main_window(*state, workers);
    main_window.window().show();
    return application.run();
}

} // namespace fernwick::desktop
