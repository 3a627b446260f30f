// QWSettingValue: converters between setting values and plain values (makers, finders of a
// setting's values, casts to a value class, questions by tag), and the two finders of a
// setting's values by code name and by integer.
#ifndef QW_ENGINE_QWSETTINGVALUE_H
#define QW_ENGINE_QWSETTINGVALUE_H

#include "foundation/AQWString.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class AColorSyncProfile;
class APaperSize;
class APaperSource;
class APaperType;
class ASetting;

// The setting's value of that code name from its whole value table, picks or not;
// AQWBadParameterException when it has none. The setting must not be null.
ASettingValueResource FindValueMatchingCodeName(ASetting const* setting, AQWString const& codeName);
// The valid value (heuristics applied) of the lowest value reference that answers "IntValue"
// with n; AQWBadParameterException when none does. The setting must not be null.
ASettingValueResource FindValueMatchingIntValue(ASetting const* setting, int n);

// Makers answer a handle that owns a new value (empty when its creator makes none). Casts
// answer the held value as its class, borrowed from the handle (AQWBadParameterException for
// an empty handle or a value of another class; never null). Questions answer the value's
// reply to one tag (AQWNotFoundException for an empty handle or a value that does not know
// the tag).
class QWSettingValue {
public:
    QWSettingValue() = delete;

    // --- makers
    static ASettingValueResource CreateMediaSizeValue();
    static ASettingValueResource CreateMediaTypeValue();
    static ASettingValueResource BoolToValue(bool value);
    static ASettingValueResource StringToValue(AQWString const& text);
    static ASettingValueResource SInt32ToValue(int value);
    // The 32 bits kept as they are, as a signed integer value.
    static ASettingValueResource AppVersionNumberToValue(unsigned int version);
    // A copy of the paper size; empty when it cannot be copied (an empty code name).
    static ASettingValueResource PaperSizeToValue(APaperSize const& size);

    // --- finders (AQWBadParameterException when the setting lacks the value)
    static ASettingValueResource CreateGlossEnhancerValue(ASetting const* setting,
                                                          AQWString const& codeName);
    static ASettingValueResource CreateEnabledStateValue(ASetting const* setting,
                                                         AQWString const& codeName);
    static ASettingValueResource CreateManualBorderlessStatusValue(ASetting const* setting,
                                                                   int status);

    // --- casts
    // The printer ID of an integer value.
    static AQWString GetPrintQualityPrinterID(ASettingValueResource const& value);
    // Defined with the colour-profile value (media).
    static AColorSyncProfile* ValueToColorSyncProfile(ASettingValueResource const& value);
    static APaperSource* ValueToPaperSource(ASettingValueResource const& value);
    static APaperType* ValueToPaperType(ASettingValueResource const& value);
    static APaperSize* ValueToPaperSize(ASettingValueResource const& value);

    // --- questions: "IntValue"
    static int ValueToSupportedCustomMedia(ASettingValueResource const& value);
    static int ValueToGlossEnhancerOption(ASettingValueResource const& value);
    static int ValueToColorOptions(ASettingValueResource const& value);
    static int ValueToOrientation(ASettingValueResource const& value);
    // The bits AppVersionNumberToValue stored.
    static int ValueToAppVersionNumber(ASettingValueResource const& value);
    // Whole: not narrowed to 16 bits.
    static int ValueToSInt16(ASettingValueResource const& value);
    // --- questions: "StrValue" and "BoolValue"
    static AQWString ValueToString(ASettingValueResource const& value);
    static bool ValueToBool(ASettingValueResource const& value);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
