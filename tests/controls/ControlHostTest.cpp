// The control tree on a real host widget: painting, repaint areas, mouse dispatch, drag and
// right press through real mouse events, zoom.
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <vector>

#include "ControlsTestSupport.h"
#include "controls/ControlHost.h"
#include "controls/XSimpleImage.h"

namespace {

// Records the areas the controls ask to repaint.
class RecordingHost : public TControlHost {
public:
    // Records before forwarding, so the host still schedules its real repaint. Empty rectangles
    // are left out of the record but still forwarded. toAlignedRect rounds outward to whole
    // pixels: x 10.5 with width 4 becomes x 10 with width 5.
    void InvalidateRect(const QRectF& rect) override {
        if (!rect.isEmpty()) invalidated.push_back(rect.toAlignedRect());
        TControlHost::InvalidateRect(rect);
    }
    std::vector<QRect> invalidated;
};

// Counts popup requests made through the widget interface, so a test can tell a right press on an
// owned picture from one on a picture without an owner.
struct CountingWidget : IWidgetIntf {
    void DoPopupMenu() override { ++popups; }
    int popups = 0;
};

// fill converts the colour to the premultiplied format, so a half-transparent colour can be passed
// as a plain QColor.
QImage SolidImage(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

class ControlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests' coordinates assume this size. Client-aligned controls take their 400 x 300
        // from it.
        host.resize(400, 300);
        host.show();
    }
    // A fish: a layout (no mouse of its own) carrying one picture that drags it.
    TXSimpleImage* AddFish(float x, float y, float w, float h, IWidgetIntf* owner = nullptr) {
        // The root is handed to the host as a raw pointer and freed with it, so tests delete a
        // fish only when deletion is what they check.
        auto* root = new TXControl;
        root->SetHitTest(false);
        root->SetBounds(x, y, w, h);
        host.AddControl(root);
        auto* image = new TXSimpleImage(owner);
        image->SetParent(root);
        // Bounds are relative to the parent, so (0, 0, w, h) makes the picture cover its root
        // exactly.
        image->SetBounds(0, 0, w, h);
        // SetParent only places the picture in the tree. SetRoot names the control that a drag
        // moves and a right press brings forward.
        image->SetRoot(root);
        image->Bitmap().Assign(SolidImage(4, 4, Qt::red));
        return image;
    }

    RecordingHost host;
};

TEST_F(ControlHostTest, LeftDragMovesTheRootAndKeepsTheMouseOutsideTheControl) {
    TXSimpleImage* fish = AddFish(50, 50, 40, 40);
    // The press lands 10 pixels right of and below the fish's corner, and the drag keeps that
    // offset: the mouse at (80, 90) puts the root at (70, 80), and at (300, 250) it puts it at
    // (290, 240).
    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(host.Captured(), fish);
    QTest::mouseMove(&host, QPoint(80, 90));
    EXPECT_EQ(fish->Root()->Position(), QPointF(70, 80));
    QTest::mouseMove(&host, QPoint(300, 250));  // far outside: still dragging
    EXPECT_EQ(fish->Root()->Position(), QPointF(290, 240));
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_FALSE(fish->IsDown());
    // The release also resets the stored press point to the origin, so nothing of one drag carries
    // over into the next.
    EXPECT_EQ(fish->PtDown(), QPointF(0, 0));
    EXPECT_EQ(host.Captured(), nullptr);
}

TEST_F(ControlHostTest, ZoomedFishIsHitInScaledSpaceAndFollowsTheMouseExactly) {
    TXSimpleImage* fish = AddFish(100, 100, 40, 40);
    // Scaling keeps the top left corner in place and leaves the bounds at 40 x 40. Only the area
    // on screen shrinks, to 20 x 20.
    fish->Root()->SetScale(0.5f, 0.5f);  // covers (100,100)-(120,120) on screen
    EXPECT_EQ(fish->AbsoluteRect(), QRectF(100, 100, 20, 20));
    // The point (130, 130) lies inside the unscaled bounds but outside the scaled ones, so a hit
    // test that ignored the zoom would find the fish here.
    EXPECT_EQ(host.ControlAt(QPointF(130, 130)), nullptr);
    EXPECT_EQ(host.ControlAt(QPointF(119, 119)), fish);

    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(110, 110));
    // The press is 10 screen pixels from the corner, and 10 / 0.5 gives 20 in the picture's own
    // space.
    EXPECT_EQ(fish->PtDown(), QPointF(20, 20));  // local, unscaled
    // The offset on screen stays 10 pixels: the first move puts the root at (120, 110), the second
    // at (121, 111). Subtracting the local 20 without scaling it would end at (111, 101). The
    // second step of a single pixel shows that moving the root under the mouse does not disturb
    // the next move.
    QTest::mouseMove(&host, QPoint(130, 120));
    QTest::mouseMove(&host, QPoint(131, 121));
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(131, 121));
    EXPECT_EQ(fish->Root()->Position(), QPointF(121, 111));
}

TEST_F(ControlHostTest, RightPressBringsTheRootToTheFrontAndOpensTheMenu) {
    CountingWidget widget;
    TXSimpleImage* back = AddFish(10, 10, 50, 50, &widget);
    TXSimpleImage* front = AddFish(200, 10, 50, 50);
    // The host's list runs from back to front, so a newly added control is its last entry. This is
    // an ASSERT because the reordering below proves nothing unless the order starts this way.
    ASSERT_EQ(host.Controls().back(), front->Root());
    QTest::mousePress(&host, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(&host, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(host.Controls().back(), back->Root());
    EXPECT_EQ(widget.popups, 1);
    // A right press must not leave the picture in its pressed state, or the next mouse move could
    // be taken for a drag.
    EXPECT_FALSE(back->IsDown());

    // Without a widget interface a right press only brings the root forward.
    QTest::mousePress(&host, Qt::RightButton, {}, QPoint(210, 20));
    QTest::mouseRelease(&host, Qt::RightButton, {}, QPoint(210, 20));
    EXPECT_EQ(host.Controls().back(), front->Root());
    EXPECT_EQ(widget.popups, 1);
}

TEST_F(ControlHostTest, ImageWithoutRootOrDragNeverDrags) {
    // This picture is added straight to the host and never gets a root, so there is nothing for a
    // drag to move. The second picture has a root, but dragging is switched off on it.
    auto* lone = new TXSimpleImage;
    lone->SetBounds(10, 10, 30, 30);
    host.AddControl(lone);
    TXSimpleImage* fixed = AddFish(100, 10, 30, 30);
    fixed->SetIsAllowDrag(false);
    // One start point lies in each picture. Both get a full press, move and release, the sequence
    // that moves a draggable fish.
    for (QPoint start : {QPoint(20, 20), QPoint(110, 20)}) {
        QTest::mousePress(&host, Qt::LeftButton, {}, start);
        QTest::mouseMove(&host, start + QPoint(30, 30));
        QTest::mouseRelease(&host, Qt::LeftButton, {}, start + QPoint(30, 30));
    }
    EXPECT_EQ(lone->Position(), QPointF(10, 10));
    EXPECT_EQ(fixed->Root()->Position(), QPointF(100, 10));
}

TEST_F(ControlHostTest, HiddenOrNonHitTestControlsLetTheMouseThrough) {
    auto* wall = new TXSimpleImage;
    wall->SetAlign(TAlignLayout::Client);
    host.AddControl(wall);
    // The alignment was set before the control was added, and the width is right at once, without
    // handling events first.
    EXPECT_EQ(wall->Width(), 400);
    TXSimpleImage* fish = AddFish(10, 10, 40, 40);
    EXPECT_EQ(host.ControlAt(QPointF(20, 20)), fish);
    // The picture stops taking the mouse and its root never took it, so the hit falls through the
    // whole fish to the wall behind.
    fish->SetHitTest(false);
    EXPECT_EQ(host.ControlAt(QPointF(20, 20)), wall);
    fish->SetHitTest(true);
    // Only the root is hidden. The picture's own flags still allow a hit, so the search has to
    // respect a hidden ancestor.
    fish->Root()->SetVisible(false);
    EXPECT_EQ(host.ControlAt(QPointF(20, 20)), wall);
    wall->SetVisible(false);
    EXPECT_EQ(host.ControlAt(QPointF(20, 20)), nullptr);
}

TEST_F(ControlHostTest, ClickAndDoubleClickEvents) {
    auto* wall = new TXSimpleImage;
    wall->SetAlign(TAlignLayout::Client);
    host.AddControl(wall);
    int clicks = 0, doubleClicks = 0, downs = 0;
    wall->OnClick = [&](TVisualControl*) { ++clicks; };
    wall->OnDblClick = [&](TVisualControl*) { ++doubleClicks; };
    wall->OnMouseDown = [&](TVisualControl*, Qt::MouseButton, float, float) { ++downs; };
    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(200, 200));
    // The single-click counts are checked before the double click is sent, because that sequence
    // contains presses of its own.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
    QTest::mouseDClick(&host, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ControlHostTest, HostResizeRealignsClientControls) {
    auto* wall = new TXSimpleImage;
    host.AddControl(wall);
    // Here the alignment is set after the control was added, the other order from the tests above.
    // The host's later resize must still reach it.
    wall->SetAlign(TAlignLayout::Client);
    host.resize(640, 480);
    EXPECT_EQ(wall->LocalRect(), QRectF(0, 0, 640, 480));
}

// ---- repaint areas ------------------------------------------------------------------------

TEST_F(ControlHostTest, MovingAFishRepaintsOnlyItsOldAndNewPlace) {
    TXSimpleImage* fish = AddFish(10, 10, 40, 20);
    // Handling events delivers the repaint caused by adding the fish, so its place counts as
    // shown. Clearing the record afterwards leaves only what the move asks for.
    QCoreApplication::processEvents();  // shown
    host.invalidated.clear();
    // The old place spans x 10 to 50 and y 10 to 30, the new one x 15 to 55 and y 12 to 32. The
    // rectangle around both is 45 x 22 at (10, 10).
    fish->Root()->SetPosition(15, 12);
    QCoreApplication::processEvents();
    // one rectangle over both places: beside them only the corners it adds
    EXPECT_EQ(host.invalidated, (std::vector<QRect>{QRect(10, 10, 45, 22)}));
}

TEST_F(ControlHostTest, ChangesBetweenTwoRepaintsRepaintFromTheShownPlaceToTheLast) {
    TXSimpleImage* fish = AddFish(10, 10, 40, 20);
    QCoreApplication::processEvents();
    host.invalidated.clear();
    fish->Root()->SetPosition(12, 10);  // three steps, one repaint: the places between were
    fish->Root()->SetPosition(14, 10);  // never shown
    fish->Root()->SetPosition(16, 10);
    QCoreApplication::processEvents();
    // From the shown x 10 to the last right edge at 56 makes 46 pixels. The height stays 20
    // because only x changed.
    EXPECT_EQ(host.invalidated, (std::vector<QRect>{QRect(10, 10, 46, 20)}));
    host.invalidated.clear();
    fish->Root()->SetPosition(300, 10);  // away and back before the repaint: nothing changed
    fish->Root()->SetPosition(16, 10);   // on screen but what it shows is repainted
    QCoreApplication::processEvents();
    EXPECT_EQ(host.invalidated, (std::vector<QRect>{QRect(16, 10, 40, 20)}));
    host.invalidated.clear();
    fish->Root()->SetVisible(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.invalidated, (std::vector<QRect>{QRect(16, 10, 40, 20)}));
    host.invalidated.clear();
    // This frees the picture along with its root, so fish must not be used after this line.
    delete fish->Root();  // hidden: nothing of it is shown any more
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.invalidated.empty());
}

TEST_F(ControlHostTest, RepaintOfAZoomedChildCoversOnlyItsScaledRectangle) {
    TXSimpleImage* fish = AddFish(100, 50, 40, 20);
    fish->Root()->SetScale(0.5f, 0.5f);
    QCoreApplication::processEvents();
    host.invalidated.clear();
    // Repaint reaches InvalidateRect within the call, so the area can be checked without handling
    // events. At half scale, 40 x 20 becomes 20 x 10.
    fish->Repaint();
    EXPECT_EQ(host.invalidated, (std::vector<QRect>{QRect(100, 50, 20, 10)}));
    host.invalidated.clear();
    // The scale is absolute, not multiplied onto the earlier 0.5: the fish now covers 80 x 40.
    // That contains the old 20 x 10, so one rectangle is enough.
    fish->Root()->SetScale(2, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.invalidated, (std::vector<QRect>{QRect(100, 50, 80, 40)}));
}

TEST_F(ControlHostTest, HiddenControlsAskForNoRepaint) {
    TXSimpleImage* fish = AddFish(10, 10, 40, 20);
    fish->Root()->SetVisible(false);
    host.invalidated.clear();
    fish->Repaint();
    fish->Root()->SetPosition(30, 30);
    EXPECT_TRUE(host.invalidated.empty());
}

// ---- painting and ownership ---------------------------------------------------------------

// Notes the clip each paint ran under, in the painter's device coordinates.
class ClipRecorder : public TVisualControl {
public:
    // The painter reports its clip in the control's own coordinates. Mapping it through the
    // transform makes the clips of controls at different positions comparable. With no clip set an
    // empty region is noted, which matches none of the expected rectangles.
    void Paint(QPainter& painter) override {
        const QRegion clip = painter.hasClipping() ? painter.clipRegion() : QRegion();
        clips.push_back(painter.transform().map(clip));
    }
    std::vector<QRegion> clips;
};

TEST_F(ControlHostTest, EachRepaintedRectangleIsPaintedUnderARectangularClipOfItsOwn) {
    // Under a clip of several rectangles Qt blends span by span and hands images to its
    // thread pool; every control must be painted under one rectangle.
    auto add = [&](int x, int y, int w, int h) {
        auto* control = new ClipRecorder;
        control->SetBounds(x, y, w, h);
        host.AddControl(control);
        return control;
    };
    ClipRecorder* acrossBoth = add(0, 0, 400, 300);  // meets both
    // painted last in the first rectangle: its place must not move the second one's clip
    ClipRecorder* topLeft = add(10, 10, 50, 40);
    ClipRecorder* bottomRight = add(300, 200, 60, 50);
    ClipRecorder* between = add(150, 120, 40, 40);  // in neither rectangle
    QCoreApplication::processEvents();
    // Showing the host and adding the controls may already have painted them, so the notes are
    // emptied before the render that counts.
    for (ClipRecorder* c : {topLeft, bottomRight, between, acrossBoth}) c->clips.clear();

    QImage device(400, 300, QImage::Format_ARGB32_Premultiplied);
    device.fill(Qt::transparent);
    const QRect first(10, 10, 50, 40), second(300, 200, 60, 50);
    // The region has two separate rectangles, so a single paint event has to serve both.
    host.render(&device, QPoint(), QRegion(first) + QRegion(second));

    EXPECT_EQ(topLeft->clips, std::vector<QRegion>{QRegion(first)});
    EXPECT_EQ(bottomRight->clips, std::vector<QRegion>{QRegion(second)});
    EXPECT_TRUE(between->clips.empty());
    // This control is painted once for each rectangle, the upper one first, and never once under
    // both together.
    EXPECT_EQ(acrossBoth->clips, (std::vector<QRegion>{QRegion(first), QRegion(second)}));
}

TEST_F(ControlHostTest, PaintIntoDrawsBackToFrontWithOpacityAndZoom) {
    auto* wall = new TXSimpleImage;
    wall->SetAlign(TAlignLayout::Client);
    // Stretch makes the 2 x 2 picture fill the whole wall, so every pixel behind the fish is blue.
    wall->SetWrapMode(TImageWrapMode::Stretch);
    wall->Bitmap().Assign(SolidImage(2, 2, Qt::blue));
    host.AddControl(wall);
    TXSimpleImage* fish = AddFish(100, 100, 40, 40);
    fish->Root()->SetScale(0.5f, 0.5f);
    TXSimpleImage* ghost = AddFish(300, 100, 20, 20);
    // Half-opaque red over blue should give about 128 red and 127 blue. The check allows 2 either
    // way for rounding.
    ghost->SetOpacity(0.5f);

    QImage out(400, 300, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    host.PaintInto(painter, out.rect());
    painter.end();
    EXPECT_EQ(out.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(110, 110), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(125, 125), QColor(Qt::blue));  // outside the zoomed fish
    const QColor mixed = out.pixelColor(310, 110);
    EXPECT_NEAR(mixed.red(), 128, 2);
    EXPECT_NEAR(mixed.blue(), 127, 2);
}

TEST_F(ControlHostTest, PaintIntoAScaledPainterMakesAThumbnail) {
    AddFish(100, 100, 40, 40);
    QImage thumb(200, 150, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    painter.scale(0.5, 0.5);
    // The area is given in host coordinates, and the painter's scale does the shrinking. Host
    // point (110, 110) on the fish lands at (55, 55) in the thumbnail.
    host.PaintInto(painter, QRect(0, 0, 400, 300));
    painter.end();
    EXPECT_EQ(thumb.pixelColor(55, 55), QColor(Qt::red));
    // This is host point (150, 150), beside the fish. Its alpha of 0 shows that the host paints no
    // background of its own.
    EXPECT_EQ(thumb.pixelColor(75, 75).alpha(), 0);
}

TEST_F(ControlHostTest, DestroyingControlsDetachesThemAndTheHostFreesTheRest) {
    TXSimpleImage* fish = AddFish(10, 10, 40, 20);
    // A QPointer turns null when its object is destroyed, so the test can see deletions without
    // touching freed memory.
    QPointer<TVisualControl> root = fish->Root();
    QTest::mousePress(&host, Qt::LeftButton, {}, QPoint(20, 20));
    delete fish;  // freed while holding the mouse
    EXPECT_EQ(host.Captured(), nullptr);
    EXPECT_TRUE(root->Children().empty());
    // The button comes up after its target is gone. The host must cope with a release while
    // nothing is captured.
    QTest::mouseRelease(&host, Qt::LeftButton, {}, QPoint(20, 20));
    auto* other = new TXControl;
    // The new child is owned by the root now, so deleting the root has to free it as well and take
    // the root off the host's list.
    other->SetParent(root);
    QPointer<TVisualControl> child = other;
    delete root.data();
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(host.Controls().empty());

    QPointer<TVisualControl> survivor;
    {
        // The host lives only in this scope. Its destructor has to free the control still attached
        // to it.
        TControlHost local;
        survivor = new TXControl;
        local.AddControl(survivor);
    }
    EXPECT_TRUE(survivor.isNull());
}

TEST_F(ControlHostTest, BringToFrontAndSendToBackReorderSiblings) {
    auto* parent = new TXControl;
    host.AddControl(parent);
    auto* a = new TXControl;
    auto* b = new TXControl;
    a->SetParent(parent);
    b->SetParent(parent);
    a->BringToFront();
    // Children are listed from back to front, so bringing one to the front moves it to the end.
    EXPECT_EQ(parent->Children(), (std::vector<TVisualControl*>{b, a}));
    a->SendToBack();
    EXPECT_EQ(parent->Children(), (std::vector<TVisualControl*>{a, b}));
}

// ---- input shape --------------------------------------------------------------------------

TEST_F(ControlHostTest, InputRegionCoversTheFishThatTakeTheMouse) {
    int notifications = 0;
    std::vector<QRect> last;
    host.OnInputRectsChanged = [&](const std::vector<QRect>& rects) {
        ++notifications;
        last = rects;
    };
    TXSimpleImage* a = AddFish(10, 10, 40, 20);
    TXSimpleImage* b = AddFish(100, 100, 40, 40);
    // The input shape follows the zoom: 40 x 40 at half scale is reported as 20 x 20.
    b->Root()->SetScale(0.5f, 0.5f);
    QCoreApplication::processEvents();
    EXPECT_EQ(last, (std::vector<QRect>{QRect(10, 10, 40, 20), QRect(100, 100, 20, 20)}));
    EXPECT_EQ(host.InputRegion(), QRegion(10, 10, 40, 20) + QRegion(100, 100, 20, 20));
    EXPECT_EQ(notifications, 1);  // one burst of changes, one notification

    // One fish leaves the input shape by hiding its root, the other by refusing the mouse while
    // still visible. Either is enough to drop its rectangle.
    a->Root()->SetVisible(false);
    b->SetHitTest(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(last.empty());
    EXPECT_EQ(host.InputRegion(), QRegion());
}

// ---- direct output ------------------------------------------------------------------------

// A host whose pixels bypass the backing store. The fake output reads what was put only when
// its half is released, as the X server may read it late: applied to a picture of the
// window, the puts must give what the controls paint, only changed areas are put, and a half
// is painted only between its Claim and its Release.
TEST(ControlHostDirectOutputTest, PutsTheChangedRectanglesWithTheirFinishedPixels) {
    TControlHost host;
    // Two pictures over the same memory, halves of 256 x 64: the host's and the reader's.
    std::vector<std::uint32_t> memory(256 * 128, 0xffff00ff);
    auto over = [&] {
        // The image wraps the vector's memory without owning it, so the vector must neither be
        // resized nor die before its images.
        return QImage(reinterpret_cast<uchar*>(memory.data()), 256, 128, 256 * 4,
                      QImage::Format_ARGB32_Premultiplied);
    };
    // Each call builds a separate QImage over the memory. A plain copy of one image would detach
    // at the first paint and the reader would no longer see what the host draws.
    const QImage shared = over();
    // This stays null while the host is set up. Passes released until then are dropped instead of
    // applied.
    QImage screen;
    struct Put {
        QRect source;
        QPoint target;
    };
    // Puts wait in pending until their half is released, then move to puts once they have been
    // applied to the screen picture.
    std::vector<Put> pending, puts;
    // The value -1 means that no half is claimed.
    int claimed = -1, passes = 0;
    std::vector<int> halves;
    host.SetDirectOutput({over(),
                          [&](int half) {
                              EXPECT_EQ(claimed, -1);
                              claimed = half;
                              halves.push_back(half);
                          },
                          [&](const QRect& source, const QPoint& target) {
                              EXPECT_NE(claimed, -1);
                              // Rows 0 to 63 belong to half 0 and rows 64 to 127 to half 1.
                              // QRect::bottom is the last row inside, so checking both ends
                              // catches a rectangle that straddles the halves.
                              EXPECT_EQ(source.top() / 64, claimed) << "outside the claimed half";
                              EXPECT_EQ(source.bottom() / 64, claimed)
                                  << "outside the claimed half";
                              pending.push_back({source, target});
                          },
                          [&](int half) {
                              EXPECT_EQ(half, claimed);
                              claimed = -1;
                              ++passes;
                              if (screen.isNull()) return pending.clear();
                              QPainter painter(&screen);
                              // Source mode replaces the pixels, alpha included. The default mode
                              // would blend the half-transparent wall over what is already there
                              // and darken it with each put.
                              painter.setCompositionMode(QPainter::CompositionMode_Source);
                              for (const Put& put : pending)
                                  painter.drawImage(put.target, shared.copy(put.source));
                              puts.insert(puts.end(), pending.begin(), pending.end());
                              pending.clear();
                          }});
    host.resize(500, 300);
    host.show();
    QCoreApplication::processEvents();

    // a half-transparent wall under one small and one window-wide control
    auto* wall = new TXSimpleImage;
    wall->SetBounds(0, 0, 500, 150);
    wall->Bitmap().Assign(SolidImage(2, 2, QColor(0, 0, 255, 128)));
    host.AddControl(wall);
    auto addSolid = [&](QRectF bounds, QColor color) {
        auto* image = new TXSimpleImage;
        image->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
        image->Bitmap().Assign(SolidImage(4, 4, color));
        host.AddControl(image);
        return image;
    };
    TXSimpleImage* fish = addSolid(QRectF(20, 30, 40, 20), Qt::red);
    TXSimpleImage* band = addSolid(QRectF(0, 200, 500, 90), Qt::green);
    QCoreApplication::processEvents();

    // This is the reference: the same controls painted in full by PaintInto, without going through
    // the halves.
    auto painted = [&] {
        QImage out(host.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        host.PaintInto(painter, out.rect());
        return out;
    };
    // The screen starts as a correct picture of the old state, so from here on it stays right only
    // if the puts bring every change.
    screen = painted();
    puts.clear();
    halves.clear();
    passes = 0;

    fish->SetPosition(25, 130);  // across the wall's edge
    band->SetPosition(0, 180);   // wider and taller than a half: in bands, over several passes
    QCoreApplication::processEvents();

    // These are the outer limits of what may be put. The fish's two places span x 20 to 65 and y
    // 30 to 150, the band's y 180 to 290.
    const QRegion changed = QRegion(20, 30, 45, 120) + QRegion(0, 180, 500, 110);
    QRegion covered;
    for (const Put& put : puts) {
        const QRect target(put.target, put.source.size());
        EXPECT_TRUE(changed.contains(target)) << target.x() << "," << target.y();
        covered += target;
    }
    // The lower limit: the fish's new place and all of the band's area must have been put. The
    // fish's old place is covered by the comparison of pictures at the end.
    EXPECT_TRUE((QRegion(25, 130, 40, 20) + QRegion(0, 180, 500, 110) - covered).isEmpty());
    EXPECT_EQ(claimed, -1);
    // The band's 500 x 110 needs at least two pieces across and two down at 256 x 64 each, which
    // two halves cannot hold in one pass.
    EXPECT_GT(passes, 1);
    // Consecutive passes must alternate between the halves, so the one just handed over is not
    // painted again straight away while it may still be read.
    for (std::size_t i = 1; i < halves.size(); ++i) EXPECT_NE(halves[i], halves[i - 1]);
    EXPECT_EQ(screen, painted());
}

}  // namespace

// A host whose repaints go to a sink (the Wayland surfaces): a frame's changes arrive together,
// overlapping ones merged, and an exposure of the window arrives the same way; the window gets
// no backing store of its own.
TEST(ControlHostRepaintSinkTest, TheChangedRectanglesGoToTheSink) {
    TControlHost host;
    std::vector<std::vector<QRect>> calls;
    // Each call is stored as one entry, so the number of entries is the number of deliveries.
    host.SetRepaintSink([&](const std::vector<QRect>& rects) { calls.push_back(rects); });
    EXPECT_EQ(host.paintEngine(), nullptr);
    host.resize(400, 300);
    host.show();
    QCoreApplication::processEvents();
    calls.clear();

    auto* fish = new TXSimpleImage;
    fish->SetBounds(10, 10, 40, 20);
    fish->Bitmap().Assign(SolidImage(4, 4, Qt::red));
    host.AddControl(fish);
    auto* other = new TXSimpleImage;
    other->SetBounds(300, 200, 20, 20);
    other->Bitmap().Assign(SolidImage(4, 4, Qt::blue));
    host.AddControl(other);
    QCoreApplication::processEvents();
    calls.clear();

    fish->SetPosition(15, 12);     // old and new place overlap: one rectangle
    other->SetPosition(330, 250);  // far away: two of its own, merged with nothing else
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    QRegion got;
    for (const QRect& r : calls[0]) got += r;
    // One rectangle for the fish and two for the other control make three. The order within the
    // call is left open, since the areas are compared as regions.
    EXPECT_EQ(calls[0].size(), 3u);
    EXPECT_EQ(got, QRegion(10, 10, 45, 22) + QRegion(300, 200, 20, 20) + QRegion(330, 250, 20, 20));

    calls.clear();
    // QWidget::repaint paints before it returns, so no events need to be handled before the check.
    host.repaint(QRect(100, 100, 50, 50));  // an exposure
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<QRect>{QRect(100, 100, 50, 50)}));
}

// What a frame repaints: overlapping changes are painted once each pixel and no wider than
// they are, except where one rectangle costs almost nothing more (a fish's old and new place).
struct MergeCase {
    // The name becomes part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique among the cases.
    const char* name;
    std::vector<QRect> changed;
    std::size_t rectangles;  // how many go to the painting (0: not checked)
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the same namespace as
// MergeCase. Without it, failures would print the struct as raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class ControlHostMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ControlHostMergeTest, OverlapsArePaintedOnceAndNoWider) {
    TControlHost host;
    std::vector<std::vector<QRect>> calls;
    host.SetRepaintSink([&](const std::vector<QRect>& rects) { calls.push_back(rects); });
    host.resize(400, 300);
    host.show();
    QCoreApplication::processEvents();
    calls.clear();

    QRegion changed;
    for (const QRect& r : GetParam().changed) {
        // The areas are invalidated directly on the host without any controls, so each case states
        // exactly what has changed.
        host.InvalidateRect(r);
        changed += r;
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<QRect>& painted = calls[0];
    if (GetParam().rectangles) {
        EXPECT_EQ(painted.size(), GetParam().rectangles);
    }
    QRegion covered;
    // Sums the rectangles one by one, so a pixel covered twice counts twice. The region above
    // cannot show that.
    qint64 area = 0;
    for (const QRect& r : painted) {
        covered += r;
        area += qint64(r.width()) * r.height();
    }
    EXPECT_TRUE((changed - covered).isEmpty()) << "a change left unpainted";
    qint64 changedArea = 0;
    // Iterating a QRegion yields rectangles that do not overlap, so this counts each changed pixel
    // once.
    for (const QRect& r : changed) changedArea += qint64(r.width()) * r.height();
    // Up to an eighth of extra area is accepted. For FishMovedOneStep the change is 10036 pixels
    // and the rectangle around both 124 x 81 = 10044, well within the limit of 11290.
    EXPECT_LE(area, changedArea + changedArea / 8) << "painted twice or too wide";
}

// In TwoFishCrossing one rectangle around both would be 30000 pixels for a change of 10800, so the
// cross is cut into three. In ApartStayApart it would be 300 for 200, over the limit of 225, so
// both stay separate.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlHostMergeTest,
    ::testing::Values(
        MergeCase{"FishMovedOneStep", {{100, 100, 120, 80}, {104, 101, 120, 80}}, 1},
        MergeCase{"TwoFishCrossing", {{50, 100, 200, 30}, {130, 40, 40, 150}}, 3},
        MergeCase{"OneInsideAnother", {{10, 10, 100, 100}, {20, 20, 10, 10}}, 1},
        MergeCase{"ThreeInAChain", {{0, 0, 100, 20}, {90, 10, 100, 20}, {180, 20, 100, 20}}, 0},
        MergeCase{"ApartStayApart", {{0, 0, 10, 10}, {20, 0, 10, 10}}, 2}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });
