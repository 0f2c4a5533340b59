#pragma once

// The widgets behind the layer's controls, where Qt's own widgets lack what
// the controls promise.

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <functional>
#include <vector>

#include "platform/ui/window.h"

namespace fernwick::platform::ui {

// A label that fits its caption as its CaptionFit says, within the place its
// table gives it, and reports presses of the left mouse button.
class ClickableLabel : public QLabel {
public:
    ClickableLabel(CaptionFit fit, QWidget* parent) : QLabel(parent), fit_(fit) {}
    // The table's place: the label's size for every caption that fits it.
    void set_place(const QRect& place);
    void set_caption(const QString& caption);
    const QString& caption() const { return caption_; }

    std::function<void()> on_left_click;
    std::vector<std::function<void(const QString&)>> caption_watchers;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fit_caption();
    void widen_or_shrink();

    CaptionFit fit_;
    QRect place_;
    QString caption_;
};

// An image scaled to fit the box with its aspect ratio kept, centred;
// reports presses of the left mouse button.
class PictureWidget : public QWidget {
public:
    using QWidget::QWidget;
    void set_pixmap(QPixmap pixmap);
    bool has_pixmap() const { return !pixmap_.isNull(); }
    std::function<void()> on_left_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap pixmap_;
};

// A push button that Return and keypad Enter press while it has the focus,
// as Space does. It is never a default button, so Return in an edit box
// presses none.
class PushButton : public QPushButton {
public:
    PushButton(const QString& text, QWidget* parent);
    // Drawn as a link's text from now on, and pressed as before.
    void look_like_link();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace fernwick::platform::ui
