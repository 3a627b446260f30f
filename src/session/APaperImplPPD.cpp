/*
 * Looks up one page size in a PPD through CUPS and keeps the results as plain values. The
 * constructor stores the keyword, then runs the lookups that take a PPD, and the getters without
 * arguments later answer from the stored copies. The name comes from the choice under "PageSize",
 * the rectangles from the size record, so either can be found without the other.
 */
#include "session/APaperImplPPD.h"

#include <cups/ppd.h>
#include <cxxabi.h>

#include "foundation/AQWBadParameterException.h"

using com_qw_dropwell_util_2_3_3::AQWString;

APaperImplPPD::APaperImplPPD() noexcept : fPaperRect{0, 0, 0, 0}, fPageRect{0, 0, 0, 0} {}

APaperImplPPD::APaperImplPPD(AQWString const& keyword, ppd_file_s* ppd)
    : fPaperRect{0, 0, 0, 0}, fPageRect{0, 0, 0, 0} {
    if (ppd == nullptr) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    // Must come before the three lookups below: they find their entry through fID, by way of
    // Keyword().
    fID = keyword;
    if (fID.IsEmpty()) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    fName = GetName(ppd);
    fPaperRect = GetPaperRect(ppd);
    fPageRect = GetPageRect(ppd);
}

char const* APaperImplPPD::Keyword() const {
    try {
        return fID.GetCString(kCFStringEncodingASCII);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;  // not ASCII: names no choice and no size
    }
}

ppd_choice_s* APaperImplPPD::FindPageSizeChoice(ppd_file_s* ppd) const {
    char const* keyword = Keyword();
    if (keyword == nullptr) return nullptr;
    ppd_option_t* option = ppdFindOption(ppd, "PageSize");
    if (option == nullptr) return nullptr;
    return ppdFindChoice(option, keyword);
}

ppd_size_s* APaperImplPPD::FindPageSize(ppd_file_s* ppd) const {
    char const* keyword = Keyword();
    // ppdPageSize() takes a null name as a request for the marked size, so without this test a
    // keyword outside ASCII would get another size's dimensions.
    if (keyword == nullptr) return nullptr;
    return ppdPageSize(ppd, keyword);
}

AQWString APaperImplPPD::GetName(ppd_file_s* ppd) const {
    ppd_choice_s* choice = FindPageSizeChoice(ppd);
    if (choice == nullptr) return AQWString();
    return AQWString(choice->text, com_qw_dropwell_util_2_3_3::kQWStringCategoryImmutable,
                     kCFStringEncodingUTF8);
}

AQWString APaperImplPPD::GetID(ppd_file_s* ppd) const {
    ppd_choice_s* choice = FindPageSizeChoice(ppd);
    if (choice == nullptr) return AQWString();
    // The keyword as the PPD spells it, whereas GetID() without arguments answers the one given to
    // the constructor.
    return AQWString(choice->choice);
}

PMRect APaperImplPPD::GetPageRect(ppd_file_s* ppd) const {
    ppd_size_s* size = FindPageSize(ppd);
    if (size == nullptr) return PMRect{0, 0, 0, 0};
    const float height = size->top - size->bottom;
    const float width = size->right - size->left;
    return PMRect{0, 0, static_cast<double>(height), static_cast<double>(width)};
}

PMRect APaperImplPPD::GetPaperRect(ppd_file_s* ppd) const {
    ppd_size_s* size = FindPageSize(ppd);
    if (size == nullptr) return PMRect{0, 0, 0, 0};
    // PPD sizes count upwards from the sheet's bottom left, PMRect downwards from the imageable
    // area's top left. With left 18, top 756, width 612 and length 792 the result is {-36, -18,
    // 756, 594}.
    const float top = size->top - size->length;
    const double left = -static_cast<double>(size->left);
    return PMRect{static_cast<double>(top), left, static_cast<double>(top) + size->length,
                  left + size->width};
}
