// Linked into every test. Tests run from the tests' build folder, not beside the check
// helper, so each one points the checker at the helper the build made, as the program finds
// the one beside it.
#include "platform/CheckHelper.h"

namespace {

const bool pointed = [] {
    platform::setCheckHelperFile(QStringLiteral(OHE_CHECK_HELPER_FILE));
    return true;
}();

} // namespace
