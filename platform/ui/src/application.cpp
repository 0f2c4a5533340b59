/*
 * Builds the toolkit's application with one antialiased font for every widget and, when a file for
 * the language is found, the toolkit's own dialog texts in that language; run() then turns the
 * event loop.
 */
#include "platform/ui/application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include "qt_text.h"

namespace fernwick::platform::ui {

struct Application::Impl {
    Impl(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
    QTranslator toolkit_texts;
};

Application::Application(int& argc, char** argv, const Text& font_family, int point_size, const Text& language)
    : impl_(std::make_unique<Impl>(argc, argv))
{
    QFont font(to_qstring(font_family), point_size);
    font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(font);
    // Looks for "qtbase_" plus the language in the toolkit's translations folder; without that
    // file the toolkit keeps its built-in texts.
    if (impl_->toolkit_texts.load("qtbase_" + to_qstring(language), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&impl_->toolkit_texts);
}

Application::~Application() = default;

int Application::run()
{
    QApplication::exec();
    return 0;
}

} // namespace fernwick::platform::ui
