// A generated job-settings description of any size, for tests and benchmarks that need more
// settings than the sample printer has.
#ifndef QW_TESTS_DESCRIPTION_GENERATEDDESCRIPTIONTESTSUPPORT_H
#define QW_TESTS_DESCRIPTION_GENERATEDDESCRIPTIONTESTSUPPORT_H

#include <string>

namespace qwtest {

// A description of `count` settings G0, G1, ... of three values each; from G3 on each has
// rules over two or three of the settings before it, and the last two are matrices.
inline std::string GeneratedDescription(int count = 125) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel><printer>"
        "<printer-information></printer-information><job-settings>";
    for (int n = 0; n < count; ++n) {
        std::string const name = "G" + std::to_string(n);
        out += "<" + name + "><user-name Type=\"STRING\">" + name +
               "</user-name><value-type Type=\"STRING\">AStringValue</value-type>";
        std::string const a = "G" + std::to_string(n / 2);
        std::string const b = "G" + std::to_string(n / 3);
        std::string const c = "G" + std::to_string(n / 5);
        if (n >= count - 2) {
            out += "<matrix-values Type=\"MATRIX\" Axes=\"" + a + "," + b +
                   "\"><_ANY_._ANY_><v0 Type=\"STRING\">v0</v0><v1 Type=\"STRING\">v1</v1>"
                   "<Default Type=\"STRING\">v0</Default></_ANY_._ANY_>"
                   "<v1._ANY_><v1 Type=\"STRING\">v1</v1><v2 Type=\"STRING\">v2</v2>"
                   "<Default Type=\"STRING\">v1</Default></v1._ANY_>"
                   "<v2.v2><v2 Type=\"STRING\">v2</v2></v2.v2></matrix-values>";
        } else {
            out +=
                "<possible-values><v0 Type=\"STRING\">v0</v0><v1 Type=\"STRING\">v1</v1>"
                "<v2 Type=\"STRING\">v2</v2></possible-values>";
            if (n >= 3) {
                std::string const third = n % 2 == 0 ? " or " + c + " in {v0}" : "";
                out += "<valid-values Type=\"STRING\">v2: not (" + a + " in {v2} and " + b +
                       " in {v1})" + third +
                       ".</valid-values><default-value Type=\"STRING\">v1 if " + a +
                       " in {v1}. v0 otherwise.</default-value>";
            }
        }
        out += "</" + name + ">";
    }
    return out + "</job-settings></printer></ostrel>\n";
}

}  // namespace qwtest

#endif
