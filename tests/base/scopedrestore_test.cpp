// Scoped state changes: the old state comes back on a normal end and on an
// exception; Commit keeps the new value unless an exception ends the scope;
// a set element keeps the membership it had, the rest of the set what the
// scope made of it.
#include "platform/base/ScopedRestore.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/base/Classes.h"

namespace bellcut {
namespace {

TEST(ScopedRestore, PutsTheOldValueBackHoweverTheScopeEnds) {
  int level = 3;
  {
    ScopedRestore guard(level, level + 1);
    EXPECT_EQ(level, 4);
  }
  EXPECT_EQ(level, 3);
  EXPECT_THROW(
      {
        ScopedRestore guard(level, 9);
        throw std::runtime_error("paint failed");
      },
      std::runtime_error);
  EXPECT_EQ(level, 3);
}

TEST(ScopedRestore, CommitKeepsTheNewValueUnlessAnExceptionEndsTheScope) {
  bool showing = false;
  {
    ScopedRestore shown(showing, true);
    shown.Commit();
  }
  EXPECT_TRUE(showing);
  EXPECT_THROW(
      {
        ScopedRestore hidden(showing, false);
        throw std::runtime_error("handler failed");
        hidden.Commit();
      },
      std::runtime_error);
  EXPECT_TRUE(showing);
}

TEST(ScopedInclude, RestoresOnlyTheElementsMembership) {
  TComponentState state;
  EXPECT_THROW(
      {
        ScopedInclude loading(state, csLoading);
        EXPECT_TRUE(state.Contains(csLoading));
        state.Include(csWriting);  // a change the scope makes on its own
        throw std::runtime_error("read failed");
      },
      std::runtime_error);
  EXPECT_FALSE(state.Contains(csLoading));
  EXPECT_TRUE(state.Contains(csWriting));
  // Already a member: the nested scope leaves it a member.
  state.Include(csLoading);
  { ScopedInclude again(state, csLoading); }
  EXPECT_TRUE(state.Contains(csLoading));
}

}  // namespace
}  // namespace bellcut
