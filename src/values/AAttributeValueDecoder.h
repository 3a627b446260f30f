// AAttributeValueDecoder: reads a setting value out of its element in the printer attribute
// tree. "code-name" is the element's tag name, "ordinal" the ordinal given to the decoder,
// "value" the element's own content (unless it has a child "value"); every other key is a
// path of child names separated by single spaces, read strictly by the element's "Type".
#ifndef QW_VALUES_AATTRIBUTEVALUEDECODER_H
#define QW_VALUES_AATTRIBUTEVALUEDECODER_H

#include "attributes/AAttribute.h"
#include "values/ISettingValueDecoder.h"

namespace com_qw_dropwell_util_2_3_3 {

// Reads answer 0, 1 (absent, or the tree found something missing on the way: an unknown
// "Type" word, a broken link) or 2 (present but not of the type asked). The element, its tree
// and its manager must outlive the decoder.
class AAttributeValueDecoder : public ISettingValueDecoder {
public:
    AAttributeValueDecoder(AAttribute const& element, int ordinal)
        : fElement(element), fOrdinal(ordinal) {}
    ~AAttributeValueDecoder() override = default;

    // Keys are paths read as text: the reads by a string object wrap the key.
    using ISettingValueDecoder::KeyExists;
    using ISettingValueDecoder::ReadArrayOfFloatsForKey;
    using ISettingValueDecoder::ReadArrayOfIntegersForKey;
    using ISettingValueDecoder::ReadArrayOfStringsForKey;
    using ISettingValueDecoder::ReadBooleanForKey;
    using ISettingValueDecoder::ReadDataForKey;
    using ISettingValueDecoder::ReadFloatForKey;
    using ISettingValueDecoder::ReadIntegerForKey;
    using ISettingValueDecoder::ReadStringForKey;
    using ISettingValueDecoder::ReadURLForKey;

    // Whether every component of the key's path is found (links followed); raises what the
    // walk raises.
    bool KeyExists(AQWString const& key) const override;
    int ReadBooleanForKey(AQWString const& key, bool& out) const override;
    int ReadIntegerForKey(AQWString const& key, int& out) const override;
    int ReadFloatForKey(AQWString const& key, double& out) const override;
    int ReadStringForKey(AQWString const& key, AQWString& out) const override;
    int ReadDataForKey(AQWString const& key, ABuffer& out) const override;
    // The children in ascending order of their tag names: a "STRING" child gives its text,
    // any other its tag name.
    int ReadArrayOfStringsForKey(AQWString const& key, std::vector<AQWString>& out) const override;
    // Every child must be "INTEGER" ("FLOAT" for floats). The out-vector changes only when
    // the whole array is read.
    int ReadArrayOfIntegersForKey(AQWString const& key, std::vector<int>& out) const override;
    int ReadArrayOfFloatsForKey(AQWString const& key, std::vector<double>& out) const override;
    // A "STRING" whose leading path keyword is replaced by the keyword's path.
    int ReadURLForKey(AQWString const& key, AQWString& out) const override;

private:
    AAttribute const& fElement;
    int fOrdinal;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
