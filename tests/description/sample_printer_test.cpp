// The sample printer built from its bundle: every setting as its rules give it.
#include <gtest/gtest.h>

#include <iostream>

#include "SamplePrinterTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::SamplePrinter;

namespace {

std::string Bytes(AQWString const& text) {
    char const* bytes = text.GetCString();
    return bytes != nullptr ? bytes : "";
}

std::string Code(ASettingValueResource const& value) {
    return value.empty() ? "<none>" : Bytes(value.ToCodeString());
}

std::string Pick(ASetting const& setting, ValuePick<unsigned int> const& pick) {
    std::string out;
    for (unsigned int ref : pick.values()) out += (out.empty() ? "" : " ") + Code(setting.ResolveValueReference(ref));
    return out + " / " + Code(setting.ResolveValueReference(pick.defaultVal()));
}

}  // namespace

TEST(SamplePrinter, Dump) {
    SamplePrinter printer;
    AJobSettings& job = printer.Build();
    for (ASetting* s : job) {
        std::cout << Bytes(s->GetCodeName()) << " = " << Code(s->GetValue())
                  << " uncond [" << Pick(*s, s->GetDefaultValidValues()) << "] conds "
                  << s->GetConditionalValidValues().size() << "\n";
        for (auto const& entry : s->GetConditionalValidValues())
            std::cout << "    [" << Pick(*s, entry.second) << "]\n";
    }
}
