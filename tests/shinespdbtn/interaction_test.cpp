// The shine button under the pointer and the keyboard: hover with its
// watchdog timer, press, drag and release, clicks, radio groups shared with
// the platform's speed buttons, accelerators, double clicks and enabling.
#include <string>
#include <vector>

#include "ShineFixture.h"
#include "platform/controls/Buttons.h"

namespace bellcut::test {
namespace {

using desktop::MouseButton;

class InteractionTest : public ShineTest {
 protected:
  // A shine button at (x, y) of the host, 60 x 25, counting its clicks.
  TCountedShine* Button(int x, int y, int group = 0) {
    auto* b = Make({x, y, x + 60, y + 25});
    b->SetGroupIndex(group);
    b->OnClick = [this, b](TObject* s) {
      EXPECT_EQ(s, b);
      clicks.push_back(b);
    };
    return b;
  }
  // A platform speed button at (x, y) of the host, 60 x 25, in group.
  TSpeedButton* PlatformButton(int x, int y, int group) {
    auto* b = TComponent::MakeOwned<TSpeedButton>(host_.get());
    b->SetBounds(x, y, 60, 25);
    b->SetParent(host_.get());
    b->SetGroupIndex(group);
    return b;
  }
  static void Press(MouseButton m = MouseButton::Left) {
    desktop::PressMouse(m);
    desktop::Pump();
  }
  static void Release(MouseButton m = MouseButton::Left) {
    desktop::ReleaseMouse(m);
    desktop::Pump();
  }
  void ClickAt(int x, int y) {
    Hover(x, y);
    Press();
    Release();
  }
  std::vector<TShineSpeedButton*> clicks;
};

TEST_F(InteractionTest, PressAndReleaseWithoutAGroupClicksOnceAndStaysUp) {
  auto* b = Button(20, 20);
  Show();
  Hover(30, 30);
  EXPECT_EQ(b->State(), dsActiveUp);
  EXPECT_TRUE(b->ActiveTimer().Enabled());
  Press();
  EXPECT_EQ(b->State(), dsActiveDown);
  EXPECT_TRUE(b->Dragging());
  Release();
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_EQ(b->State(), dsActiveUp);  // the pointer is still over it
  EXPECT_FALSE(b->Down());
  b->SetDown(true);  // outside a group a button never stays down
  EXPECT_FALSE(b->Down());
}

TEST_F(InteractionTest, DragOffAndReleaseOutsideDoesNotClick) {
  for (const bool down : {false, true}) {
    auto* b = Button(20, 20, down ? 1 : 0);
    if (down) b->SetDown(true);
    Show();
    Hover(30, 30);
    Press();
    desktop::MoveMouse(kHostLeft + 200, kHostTop + 200);
    desktop::Pump();
    EXPECT_EQ(b->State(), down ? dsDown : dsUp);
    desktop::MoveMouse(kHostLeft + 31, kHostTop + 31);
    desktop::Pump();
    EXPECT_EQ(b->State(), dsActiveDown);
    desktop::MoveMouse(kHostLeft + 200, kHostTop + 200);
    desktop::Pump();
    Release();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(b->State(), down ? dsDown : dsUp) << "not active after the release";
    EXPECT_EQ(b->Down(), down);
    EXPECT_FALSE(b->MouseInControl());
    TComponent::Destroy(b);
  }
}

// The right button's release ends a press the left one began.
TEST_F(InteractionTest, AnyButtonsReleaseEndsThePress) {
  auto* b = Button(20, 20);
  Show();
  Hover(30, 30);
  Press(MouseButton::Left);
  Press(MouseButton::Right);
  Release(MouseButton::Right);
  EXPECT_FALSE(b->Dragging());
  EXPECT_EQ(clicks.size(), 1u);
  Release(MouseButton::Left);
  EXPECT_EQ(clicks.size(), 1u);
}

// Moving onto the button announces it twice (the move's own tracking and
// the idle step); the state changes once.
TEST_F(InteractionTest, EnterEventFiresAgainAfterEveryReleaseOverTheButton) {
  auto* b = Button(20, 20);
  int enters = 0;
  int paints = 0;
  b->OnMouseEnter = [&](TObject* s, TShiftState, int x, int y) {
    EXPECT_EQ(s, b);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 12);
    ++enters;
  };
  Show();
  paints = b->Paints;
  Hover(30, 32);
  EXPECT_GE(enters, 1);
  EXPECT_EQ(b->Paints, paints + 1) << "one transition, one repaint";
  const int before = enters;
  Press();
  Release();
  EXPECT_EQ(enters, before + 1);
  EXPECT_EQ(b->State(), dsActiveUp);
}

// Entering while dragging is automatic or another window holds the
// capture fires the event but leaves the button as it was.
TEST_F(InteractionTest, EnteringIsRefusedWhileDraggingOrCaptured) {
  auto* b = Button(20, 20);
  int enters = 0;
  b->OnMouseEnter = [&](TObject*, TShiftState, int, int) { ++enters; };
  Show();
  b->SetDragMode(dmAutomatic);
  Hover(30, 30);
  EXPECT_GE(enters, 1);
  EXPECT_EQ(b->State(), dsUp);
  EXPECT_FALSE(b->ActiveTimer().Enabled());
  Hover(200, 200);
  b->SetDragMode(dmManual);
  SetCapture(host_->Handle());
  const int before = enters;
  b->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(enters, before + 1);
  EXPECT_EQ(b->State(), dsUp);
  EXPECT_FALSE(b->MouseInControl());
  ReleaseCapture();
}

// A pointer that leaves with no leave notification: the timer notices
// within 200 ms of virtual time and the timer stops itself.
TEST_F(InteractionTest, WatchdogBringsTheButtonBackWithinTwoHundredMilliseconds) {
  for (const bool down : {false, true}) {
    auto* b = Button(20, 20, 1);
    if (down) b->SetDown(true);
    int leaves = 0;
    b->OnMouseLeave = [&](TObject*, TShiftState, int, int) { ++leaves; };
    Show();
    Hover(30, 30);
    ASSERT_EQ(b->State(), down ? dsActiveDown : dsActiveUp);
    desktop::MoveMouse(kHostLeft + 390, kHostTop + 290);  // no idle step: nobody says "leave"
    desktop::Pump();
    desktop::RunFor(199);
    EXPECT_EQ(b->State(), down ? dsActiveDown : dsActiveUp);
    desktop::RunFor(1);
    EXPECT_EQ(b->State(), down ? dsDown : dsUp);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_FALSE(b->ActiveTimer().Enabled());
    TComponent::Destroy(b);
    Hover(390, 290);
  }
}

TEST_F(InteractionTest, ClickDownHookShowsThePressedLookWhileTheClickRuns) {
  auto* b = Button(20, 20);
  b->SetClickDownHook(true);
  Show();
  Hover(30, 30);
  TShineDrawState during = dsUp;
  COLORREF faceDuring = 0;
  b->OnClick = [&](TObject*) {
    during = b->State();
    faceDuring = At(40, 35);  // already on screen: the pressed face
  };
  b->Click();
  EXPECT_EQ(during, dsActiveDown);
  EXPECT_EQ(faceDuring, ColorToRGB(clBtnHighlight));
  EXPECT_EQ(b->State(), dsActiveUp);
  EXPECT_EQ(At(40, 35), ColorToRGB(clBtnFace));
}

// Two shine buttons and one platform speed button in one group: pressing
// any of them pops the other two up.
TEST_F(InteractionTest, GroupsAreSharedWithThePlatformSpeedButton) {
  auto* a = Button(10, 10, 1);
  auto* b = Button(80, 10, 1);
  auto* c = PlatformButton(150, 10, 1);
  Show();
  const auto downs = [&] { return std::vector<bool>{a->Down(), b->Down(), c->Down()}; };
  ClickAt(20, 20);
  EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
  ClickAt(90, 20);
  EXPECT_EQ(downs(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(a->State(), dsUp);
  ClickAt(160, 20);
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, true}));
  ClickAt(20, 20);
  EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
  // Without AllowAllUp the down button stays down and still clicks.
  clicks.clear();
  ClickAt(20, 20);
  EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(clicks.size(), 1u);
  // No proxy is left behind on the parent.
  EXPECT_EQ(host_->ControlCount(), 3);
  EXPECT_EQ(host_->ComponentCount(), 3);
}

TEST_F(InteractionTest, AllowAllUpLetsTheDownButtonBeReleased) {
  auto* a = Button(10, 10, 1);
  auto* b = Button(80, 10, 1);
  auto* c = PlatformButton(150, 10, 1);
  Show();
  // Announcing AllowAllUp hands it to every member, of either class.
  a->SetAllowAllUp(true);
  EXPECT_TRUE(b->AllowAllUp());
  EXPECT_TRUE(c->AllowAllUp());
  ClickAt(20, 20);
  EXPECT_TRUE(a->Down());
  ClickAt(20, 20);
  EXPECT_FALSE(a->Down());
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(c->Down());
  b->SetAllowAllUp(false);
  EXPECT_FALSE(a->AllowAllUp());
  EXPECT_FALSE(c->AllowAllUp());
}

TEST_F(InteractionTest, ChangingTheGroupIndexAnnouncesTheButtonToItsNewGroup) {
  auto* a = Button(10, 10, 1);
  auto* b = Button(80, 10, 2);
  a->SetDown(true);
  b->SetDown(true);
  Show();
  b->SetGroupIndex(1);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), dsUp);
  // A button leaving every group is announced to nobody and keeps its Down.
  b->SetGroupIndex(0);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(host_->ControlCount(), 2);
}

// Messages not sent by a live platform speed button are ignored.
TEST_F(InteractionTest, GroupNotificationFromAnythingButASpeedButtonIsIgnored) {
  auto* a = Button(10, 10, 1);
  auto* b = Button(80, 10, 1);
  a->SetDown(true);
  TMessage m{CM_BUTTONPRESSED, 1, reinterpret_cast<LPARAM>(b), 0};
  host_->Broadcast(m);
  TMessage none{CM_BUTTONPRESSED, 1, 0, 0};
  host_->Broadcast(none);
  EXPECT_TRUE(a->Down());
}

TEST_F(InteractionTest, AcceleratorClicksAndWithAccelCharDownTogglesFirst) {
  auto* b = Button(20, 20, 1);
  b->SetCaption("&Open");
  Show();
  for (const unsigned ch : {unsigned('o'), unsigned('O')}) {
    EXPECT_EQ(host_->Perform(CM_DIALOGCHAR, ch, 0), 1);
  }
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(host_->Perform(CM_DIALOGCHAR, 'p', 0), 0);
  b->SetAccelCharDown(true);
  EXPECT_EQ(host_->Perform(CM_DIALOGCHAR, 'o', 0), 1);
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(clicks.size(), 3u);
  // A disabled or hidden button passes the character on.
  b->SetEnabled(false);
  EXPECT_EQ(host_->Perform(CM_DIALOGCHAR, 'o', 0), 0);
  b->SetEnabled(true);
  b->SetVisible(false);
  EXPECT_EQ(host_->Perform(CM_DIALOGCHAR, 'o', 0), 0);
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(InteractionTest, DoubleClickFiresOnlyOnADownButton) {
  auto* up = Button(10, 10);
  auto* grouped = Button(80, 10, 1);
  int upDouble = 0;
  int downDouble = 0;
  up->OnDblClick = [&](TObject*) { ++upDouble; };
  grouped->OnDblClick = [&](TObject*) { ++downDouble; };
  Show();
  Hover(20, 20);
  desktop::Click(kHostLeft + 20, kHostTop + 20);
  desktop::Click(kHostLeft + 20, kHostTop + 20);
  desktop::Pump();
  EXPECT_EQ(upDouble, 0);
  Hover(90, 20);
  desktop::Click(kHostLeft + 90, kHostTop + 20);  // goes down with the first click
  desktop::Click(kHostLeft + 90, kHostTop + 20);
  desktop::Pump();
  EXPECT_EQ(downDouble, 1);
  EXPECT_TRUE(grouped->Down());
}

TEST_F(InteractionTest, DisablingADownButtonReleasesItWithoutTellingTheGroup) {
  auto* a = Button(10, 10, 1);
  auto* b = Button(80, 10, 1);
  a->SetDown(true);
  Show();
  a->SetEnabled(false);
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), dsDisabled);
  EXPECT_FALSE(b->Down());
  a->SetEnabled(true);
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(a->State(), dsUp);
  // A disabled button ignores presses and hover.
  a->SetEnabled(false);
  Hover(20, 20);
  Press();
  Release();
  EXPECT_EQ(a->State(), dsDisabled);
  EXPECT_TRUE(clicks.empty());
}

// Many buttons hovered, pressed and destroyed, one while its timer runs and
// one while it is down in a group: no handle or timer outlives them (the
// fixture counts), and no tick reaches a destroyed button.
TEST_F(InteractionTest, CreateHoverPressDestroyLeavesNothingBehind) {
  Show();
  for (int round = 0; round < 12; ++round) {
    auto* b = Button(10 + (round % 4) * 70, 10 + (round / 4) * 30, round % 3);
    b->SetCaption("B&" + std::to_string(round));
    auto glyph = MakeGlyph(8, 8, clRed);
    b->SetGlyph(glyph.get());
    const int x = 20 + (round % 4) * 70;
    const int y = 20 + (round / 4) * 30;
    Hover(x, y);
    Press();
    if (round % 2 == 0) Release();
    Settle();
    ASSERT_TRUE(b->ActiveTimer().Enabled() || b->Dragging() || b->Down() || round % 3 == 0);
    TComponent::Destroy(b);
    if (round % 2 != 0) Release();
    desktop::RunFor(500);
  }
  EXPECT_EQ(host_->ControlCount(), 0);
  EXPECT_FALSE(NextTimerDue().has_value());
}

}  // namespace
}  // namespace bellcut::test
