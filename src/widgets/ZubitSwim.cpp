/*
 * Moves a fish across the desktop and lets it wander up and down. SetSwim() chooses a heading,
 * turns the pictures, resets speed and drift and starts the timer; from then on each tick runs
 * tmSwimTimer(). A tick moves sideways, turns the fish if it passed an edge, and otherwise drifts
 * and may draw a new speed or drift. All of this works on the shared `swim` record, in which
 * Direction and State have to agree for the fish to move.
 */
#include "widgets/ZubitSwim.h"

#include "support/Paths.h"
#include "widgets/ScreenMetrics.h"

// ---- TSwimParam -----------------------------------------------------------------------

QString TSwimParam::VerDirectionText() const {
    // No default label, so a compiler can warn when an enumerator is added but not handled. None
    // leaves the switch and yields the empty text.
    switch (VerDirection) {
        case TVerDrift::Up:
            return QStringLiteral("up");
        case TVerDrift::Down:
            return QStringLiteral("down");
        case TVerDrift::Level:
            return QStringLiteral("level");
        case TVerDrift::None:
            break;
    }
    return {};
}

QString TSwimParam::StateText() const {
    switch (State) {
        case TSwimState::MovingLeft:
            return QStringLiteral("movingleft");
        case TSwimState::MovingRight:
            return QStringLiteral("movingright");
        case TSwimState::None:
            break;
    }
    return {};
}

QString TSwimParam::DirectionText() const {
    switch (Direction) {
        case TSwimHeading::Left:
            return QStringLiteral("left");
        case TSwimHeading::Right:
            return QStringLiteral("right");
        case TSwimHeading::None:
            break;
    }
    return {};
}

// Matches exact lower-case text only; "Up" becomes None. The empty text that VerDirectionText()
// gives for None also reads back as None.
void TSwimParam::SetVerDirectionText(const QString& text) {
    if (text == u"up")
        VerDirection = TVerDrift::Up;
    else if (text == u"down")
        VerDirection = TVerDrift::Down;
    else if (text == u"level")
        VerDirection = TVerDrift::Level;
    else
        VerDirection = TVerDrift::None;
}

void TSwimParam::SetStateText(const QString& text) {
    if (text == u"movingleft")
        State = TSwimState::MovingLeft;
    else if (text == u"movingright")
        State = TSwimState::MovingRight;
    else
        State = TSwimState::None;
}

void TSwimParam::SetDirectionText(const QString& text) {
    if (text == u"left")
        Direction = TSwimHeading::Left;
    else if (text == u"right")
        Direction = TSwimHeading::Right;
    else
        Direction = TSwimHeading::None;
}

// ---- TZubitSwim -----------------------------------------------------------------------

TZubitSwim::TZubitSwim(TControlHost* AOwner, bool AIsWindow) : TZubitBase(AOwner, AIsWindow) {
    // The timer stays off until SetSwim() enables it, so a newly made fish stands still even
    // though heading and state are already set.
    tmSwim.SetEnabled(false);
    tmSwim.SetInterval(SwimInterval);
    tmSwim.OnTimer = [this](TXTimer* sender) { tmSwimTimer(sender); };
    swim.Enabled = false;
    swim.KeepOnScreen = false;
    swim.Direction = TSwimHeading::Left;
    swim.State = TSwimState::MovingLeft;
    swim.Style = 0;
}

TZubitSwim::~TZubitSwim() {
    tmSwim.SetEnabled(false);
    // The handler captures `this`, so it is stopped and removed before the members and then the
    // base class are torn down.
    tmSwim.OnTimer = nullptr;
    MoveAnimateImageList.clear();
}

void TZubitSwim::SetSwim(bool mSwimEnabled, const QString& mMoveDirect) {
    // Stops stepping while heading, speed and drift are being replaced.
    swim.Enabled = false;
    tmSwim.SetEnabled(false);
    try {
        QString d = mMoveDirect.trimmed().toLower();
        if (d != u"left" && d != u"right")
            d = RandomBool() ? QStringLiteral("left") : QStringLiteral("right");
        if (d == u"left") {
            swim.Direction = TSwimHeading::Left;
            swim.State = TSwimState::MovingLeft;
            SwimToLeft();
        } else {
            swim.Direction = TSwimHeading::Right;
            swim.State = TSwimState::MovingRight;
            SwimToRight();
        }
        // Each call starts afresh: an earlier speed or drift is not carried over.
        swim.Speed = 2;
        swim.VerDirection = TVerDrift::Level;
    } catch (...) {
    }
    // Reached after a swallowed exception too, so the requested on or off state applies in either
    // case.
    swim.Enabled = mSwimEnabled;
    tmSwim.SetEnabled(mSwimEnabled);
}

void TZubitSwim::SwimToLeft() {
    // The list may hold pictures that were freed meanwhile, whose guarded pointers are null, and
    // pictures tagged with another object; both are skipped.
    for (const QPointer<TXMoveAnimateImage>& image : MoveAnimateImageList)
        if (image && image->TagObject == this) image->BeginMoveToLeft();
}

void TZubitSwim::SwimToRight() {
    for (const QPointer<TXMoveAnimateImage>& image : MoveAnimateImageList)
        if (image && image->TagObject == this) image->BeginMoveToRight();
}

void TZubitSwim::tmSwimTimer(TXTimer*) {
    // With swim.Enabled cleared from elsewhere, the next tick switches the timer off by itself.
    if (!swim.Enabled) {
        tmSwim.SetEnabled(false);
        return;
    }
    try {
        // Read at each step, so a changed desktop size takes effect on the next one.
        const TScreenMetrics screen = CurrentScreenMetrics();
        // Width() and Height() are unscaled; the edges have to be compared with the size seen on
        // screen.
        const double scaledWidth = static_cast<double>(Width()) * static_cast<double>(Zoom());
        const double scaledHeight = static_cast<double>(Height()) * static_cast<double>(Zoom());

        if (swim.Direction == TSwimHeading::Right) {
            if (swim.State == TSwimState::MovingRight) SetLeft(Left() + swim.Speed);
            // On a desktop 1920 wide, a fish 200 wide at zoom 0.5 covers 100 pixels. It turns at
            // 1820 with KeepOnScreen, otherwise at 1922, when it is fully out of sight.
            const bool gone = swim.KeepOnScreen ? Left() >= screen.width - scaledWidth
                                                : Left() >= screen.width + 2;
            if (gone) {
                // Both fields change together: the sideways move needs the matching State, while
                // the edge test follows Direction. From the next step only the left edge is
                // tested, so the fish does not turn again while still beyond the right one.
                swim.State = TSwimState::MovingLeft;
                swim.Direction = TSwimHeading::Left;
                SwimToLeft();
                return;  // a turning step does nothing else
            }
        } else if (swim.Direction == TSwimHeading::Left) {
            if (swim.State == TSwimState::MovingLeft) SetLeft(Left() - swim.Speed);
            // The same fish, 100 pixels wide on screen, turns at 0 with KeepOnScreen, otherwise at
            // -102.
            const bool gone = swim.KeepOnScreen ? Left() <= 0 : Left() <= -scaledWidth - 2;
            if (gone) {
                swim.State = TSwimState::MovingRight;
                swim.Direction = TSwimHeading::Right;
                SwimToRight();
                return;
            }
        }

        // Drifting stops at the top of the screen and where the fish's bottom edge meets
        // the work area's height; a fish already beyond a bound is not pushed back.
        if (swim.VerDirection == TVerDrift::Up && Top() > 0)
            SetTop(Top() - 1);
        else if (swim.VerDirection == TVerDrift::Down &&
                 Top() < screen.workAreaHeight - scaledHeight)
            SetTop(Top() + 1);

        // 2% faster, 2% slower; below 1 jumps back to 2, above 5 falls back to 4.
        const int speedDraw = RandomInt(100);
        // Draws 0 and 1 speed up, 2 and 3 slow down. From 5 a faster step gives 6 and so 4; from 1
        // a slower one gives 0 and so 2.
        if (speedDraw < 4) {
            swim.Speed += speedDraw < 2 ? 1 : -1;
            if (swim.Speed < 1) swim.Speed = 2;
            if (swim.Speed > 5) swim.Speed = 4;
        }
        // A new drift with probability 1%: up 0.33%, level 0.33%, down 0.34%.
        const int driftDraw = RandomInt(10000);
        // Draws 0 to 32 mean up (33 values), 33 to 65 level (33) and 66 to 99 down (34). The new
        // drift may equal the current one.
        if (driftDraw < 100)
            swim.VerDirection = driftDraw <= 32   ? TVerDrift::Up
                                : driftDraw <= 65 ? TVerDrift::Level
                                                  : TVerDrift::Down;
    } catch (...) {
    }
}
