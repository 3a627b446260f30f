// APaperType: the value of a paper (media) type: duplex and black-ink flags, category,
// vendor, margin limitation, the printer's ID and the gloss-enhancer option, and the marks
// of a user-defined (custom) media type.
#ifndef QW_VALUES_APAPERTYPE_H
#define QW_VALUES_APAPERTYPE_H

#include <PrintCore/PrintCore.h>

#include "values/AOrdinalValue.h"
#include "values/ASettingValueResource.h"

namespace com_qw_dropwell_util_2_3_3 {

class ACustomMediaType;
class AJobSettings;

class APaperType : public AOrdinalValue {
public:
    static constexpr char kTypeName[] = "APaperType";
    static AClassFactory<APaperType> sFactory;

    APaperType() = default;
    void FinalConstruct(AConstructParam* param);

    // "custom+<printer ID>+<dummy media>+<original media>", the parts joined unchanged.
    static AQWString CreateCustomCodeName(AQWString const& printerID,
                                          AQWString const& dummyMediaName,
                                          AQWString const& originalMediaName);
    // A new paper type for a user-defined media type: a copy of its factory media in the job
    // (ACustomMediaType::GetFactoryMedia, whose failures pass) named "custom", with the
    // media's name, id and category, the vendor "custom", marked custom, its original media
    // name the factory media's code name. Defined with the custom media (media).
    static ASettingValueResource CreateCustomMedia(ACustomMediaType const& customMedia,
                                                   AJobSettings const* jobSettings);

    bool GetAutoDuplex() const { return fAutoDuplex; }
    void SetAutoDuplex(bool value) { fAutoDuplex = value; }
    bool GetManualDuplex() const { return fManualDuplex; }
    void SetManualDuplex(bool value) { fManualDuplex = value; }
    bool GetBlackInk() const { return fBlackInk; }
    void SetBlackInk(bool value) { fBlackInk = value; }
    AQWString GetCategory() const { return fCategory; }
    void SetCategory(AQWString const& category) { fCategory = category; }
    AQWString GetVendor() const { return fVendor; }
    void SetVendor(AQWString const& vendor) { fVendor = vendor; }
    // The smallest margins, in points, the media allows on each side.
    PMRect GetMarginLimitation() const { return fMarginLimitation; }
    void SetMarginLimitation(PMRect const& limitation) { fMarginLimitation = limitation; }
    void SetPrinterID(AQWString const& printerID) { fPrinterID = printerID; }
    int GetGlossEnhancer() const { return fGlossEnhancer; }
    void SetGlossEnhancerImpl(int level) { fGlossEnhancer = level; }
    bool IsCustomMedia() const { return fCustomMedia; }
    void SetCustomMedia(bool custom) { fCustomMedia = custom; }
    AQWString GetDummyMediaName() const { return fDummyMediaName; }
    void SetDummyMediaName(AQWString const& name) { fDummyMediaName = name; }
    AQWString GetOriginalMediaName() const { return fOriginalMediaName; }
    void SetOriginalMediaName(AQWString const& name) { fOriginalMediaName = name; }

    // Each side's margin must reach the limitation or fall short of it by less than 0.5.
    bool AreMarginsValid(PMRect const& paperRect, PMRect const& pageRect) const;

    AQWString GetTypeName() const override;
    // A name holding "+" is a custom media: "custom+<ID>+<dummy>+<original>".
    void InitializeFromUniqueName(AQWString const& name) override;
    void GetAttributes(ADictionary& attributes) const override;
    bool GetStringForKey(AQWString const& tag, AQWString& out) const override;
    bool GetBooleanForKey(AQWString const& tag, bool& out) const override;
    bool GetIntegerForKey(AQWString const& tag, int& out) const override;
    bool GetRectForKey(AQWString const& tag, PMRect& out) const override;
    void Serialize(ISettingValueCoder* coder) const override;
    void Deserialize(ISettingValueDecoder const* decoder) override;

    virtual AQWString GetPrinterID() const;
    virtual void SetGlossEnhancer(int level);

private:
    bool fAutoDuplex = false;
    bool fManualDuplex = false;
    bool fBlackInk = false;
    AQWString fCategory;
    AQWString fVendor;
    PMRect fMarginLimitation = {0, 0, 0, 0};
    AQWString fPrinterID;
    int fGlossEnhancer = 0;
    bool fCustomMedia = false;
    AQWString fDummyMediaName;
    AQWString fOriginalMediaName;
};

// Both hold paper types with equal printer IDs. An empty handle or a value of another class
// raises AQWBadParameterException.
bool ComparePaperTypesByID(ASettingValueResource const& a, ASettingValueResource const& b);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
