#include "platform/linux/X11DesktopHost.h"

#include "platform/linux/DesktopDoubleClickWatcher.h"
#include "platform/linux/DesktopVisibility.h"
#include "platform/linux/HostWindowKeeper.h"
#include "platform/linux/PowerSource.h"
#include "platform/linux/WindowPixels.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11EventSource.h"

#include <QWidget>

namespace platform::x11 {

X11DesktopHost::X11DesktopHost(QWidget* window, Mode mode, QObject* parent)
    : DesktopHost(mode, parent), window_(window) {
    if (!window_ || !HasDisplay()) return;
    if (mode_ == Mode::IconsShown)
        PrepareIconsShownWindow(window_);
    else
        PrepareIconsCoveredWindow(window_);
    const auto id = static_cast<std::uint32_t>(window_->winId());

    keeper_ = new HostWindowKeeper(window_, this);
    if (window_->devicePixelRatioF() == 1.0) {
        // 1.25 MiB in two halves of 1024 x 160. A frame of 20 fish takes 190 to 260 rows: it
        // fills one half and goes on in the other, and the next frame starts again in the
        // first, which the server read a frame ago; neither waits. Only a frame of more than
        // 320 rows (an exposure, many fish) waits for the server once per half it takes again.
        pixels_ = std::make_unique<WindowPixels>(id, 1024, 320);
        if (!pixels_->Usable()) pixels_.reset();
    }
    // The fish's clicks: on an input-only window (see ClickWindow) with the icons shown.
    const std::uint32_t clicks = mode_ == Mode::IconsShown ? keeper_->TakeClicksInInputWindow() : 0;
    doubleClicks_ = new DesktopDoubleClickWatcher(this);
    doubleClicks_->SetOwnWindows(clicks ? std::vector<std::uint32_t>{id, clicks}
                                        : std::vector<std::uint32_t>{id});
    connect(doubleClicks_, &DesktopDoubleClickWatcher::toggleRequested, this,
            &X11DesktopHost::desktopDoubleClicked);
    visibility_ = new DesktopVisibility(id, this);
    connect(visibility_, &DesktopVisibility::unseenChanged, this, &X11DesktopHost::unseenChanged);
    power_ = new PowerSource(this);
    connect(power_, &PowerSource::onBatteryChanged, this, &X11DesktopHost::onBatteryChanged);

    // The X11 check, not this class's accessor of the same name (which would read the member
    // being set, and so take every session whose compositor runs already for one without).
    compositing_ = platform::x11::IsCompositing();
    if (X11EventSource* events = X11EventSource::Instance()) {
        connect(events, &X11EventSource::compositingChanged, this, [this](bool compositing) {
            if (compositing == compositing_) return;
            compositing_ = compositing;
            ApplyShapes();
            emit compositingChanged(compositing_);
        });
    }
    ApplyShapes();
}

X11DesktopHost::~X11DesktopHost() = default;

QRect X11DesktopHost::WindowGeometry(const QSize& screen) const {
    const QRect area(QPoint(0, 0), screen);
    return mode_ == Mode::IconsShown ? area.adjusted(0, 0, 0, 1) : area;
}

void X11DesktopHost::Placed() {
    if (keeper_) keeper_->Place();
    if (visibility_) visibility_->Check();
}

bool X11DesktopHost::IsUnseen() const {
    return visibility_ && visibility_->Unseen();
}

bool X11DesktopHost::OnBattery() const {
    return power_ && power_->OnBattery();
}

void X11DesktopHost::SetFishRegion(const QRegion& region) {
    if (region == fish_) return;
    fish_ = region;
    ApplyShapes();
}

bool X11DesktopHost::PaintsWallpaperItself() const {
    return mode_ == Mode::IconsShown && !compositing_;
}

void X11DesktopHost::SetDoubleClickEnabled(bool enabled) {
    if (doubleClicks_) doubleClicks_->SetEnabled(enabled);
}

void X11DesktopHost::SetDoubleClickEnabledQuery(std::function<bool()> query) {
    if (doubleClicks_) doubleClicks_->SetEnabledQuery(std::move(query));
}

void X11DesktopHost::ApplyShapes() {
    // Icons covered: the whole window is the wallpaper and takes every click.
    if (!keeper_ || mode_ != Mode::IconsShown) return;
    // The shapes are in the X server's pixels, the fish's area in the window's units (two
    // pixels each on a screen of ratio 2).
    const qreal ratio = window_->devicePixelRatioF();
    QRegion pixels = fish_;
    if (ratio != 1) {
        pixels = QRegion();
        for (const QRect& r : fish_) {
            const QRectF scaled(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio);
            pixels += scaled.toAlignedRect();
        }
    }
    keeper_->SetInputShape(pixels);
    keeper_->SetBoundingShape(compositing_ ? std::nullopt : std::optional<QRegion>(pixels));
}

}  // namespace platform::x11
