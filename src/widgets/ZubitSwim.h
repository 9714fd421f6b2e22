// The fish that swims: every 50 ms on the shared clock it moves sideways by its speed,
// drifts a pixel up or down, now and then changes speed or drift at random, and turns
// around once it has left the primary screen.
#pragma once

#include <QPointer>
#include <QString>

#include <vector>

#include "controls/XAnimateImage.h"
#include "controls/XTimer.h"
#include "widgets/ZubitBase.h"

// The swimming state. The directions are kept as enumerations so that a step compares
// numbers instead of texts; the *Text accessors give the texts the state is known by
// ("up"/"down"/"level", "movingleft"/"movingright", "left"/"right").
enum class TVerDrift { None, Up, Down, Level };  // None: no vertical movement
enum class TSwimHeading { None, Left, Right };   // None: no horizontal movement
enum class TSwimState { None, MovingLeft, MovingRight };

struct TSwimParam {
    TVerDrift VerDirection = TVerDrift::None;
    TSwimState State = TSwimState::None;
    TSwimHeading Direction = TSwimHeading::None;
    int Style = 0;
    int Speed = 0;  // pixels per step, 1..5 once swimming
    bool Enabled = false;
    bool KeepOnScreen = false;  // turn at the screen's edges instead of beyond them

    QString VerDirectionText() const;
    QString StateText() const;
    QString DirectionText() const;
    // Unknown texts mean no movement in that axis.
    void SetVerDirectionText(const QString& text);
    void SetStateText(const QString& text);
    void SetDirectionText(const QString& text);
};

class TZubitSwim : public TZubitBase {
    Q_OBJECT
public:
    static constexpr int SwimInterval = 50;

    TZubitSwim(TControlHost* AOwner, bool AIsWindow);
    ~TZubitSwim() override;

    // (Re)starts swimming: `mMoveDirect` "left" or "right" (any case, blanks ignored) sets
    // the heading, anything else picks one at random (left 49 times in 100).
    void SetSwim(bool mSwimEnabled, const QString& mMoveDirect);
    // Turns the pictures tagged with this fish to face left / right.
    virtual void SwimToLeft();
    virtual void SwimToRight();
    // One swimming step (the swim timer's handler).
    void tmSwimTimer(TXTimer* sender);

    TXTimer tmSwim;
    TSwimParam swim;
    // The pictures that turn with the fish (not owned: they are children of the root).
    std::vector<QPointer<TXMoveAnimateImage>> MoveAnimateImageList;
};
