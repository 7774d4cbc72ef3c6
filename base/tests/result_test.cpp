/*
 * Checks that a Result holds either a value or an error, with text as the default error type, an
 * enum as a chosen one, and a void form.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

enum class Refusal { None, TooLarge, NotSigned };

TEST(Result, TextErrorsAndTypedErrors) {
  const Result<int> fine = 3;
  const Result<int> failed = make_error("the file is gone");
  EXPECT_TRUE(fine.ok());
  EXPECT_EQ(*fine, 3);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "the file is gone");

  // The type on the right picks the side: a bare Refusal makes a failure, a std::string below a
  // success.
  const Result<std::string, Refusal> typed = Refusal::NotSigned;
  ASSERT_FALSE(typed);
  EXPECT_EQ(typed.error(), Refusal::NotSigned);
  const Result<std::string, Refusal> value = std::string("body");
  EXPECT_EQ(value.value(), "body");
}

TEST(Result, VoidCarriesOnlyTheError) {
  // Nothing is assigned, and that alone means success for the void form.
  const Result<void> done;
  const Result<void> refused = make_error("not now");
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(refused.error(), "not now");
  const Result<void, Refusal> typed_done;
  const Result<void, Refusal> typed_refused = Refusal::TooLarge;
  EXPECT_TRUE(typed_done.ok());
  EXPECT_EQ(typed_refused.error(), Refusal::TooLarge);
}

}  // namespace
}  // namespace tolvane
