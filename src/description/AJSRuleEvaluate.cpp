// AJSRule: evaluation of parsed rules against the combination judged, the printer's
// attribute tree and its region; path keywords; the settings a rule names.
#include <vector>

#include "attributes/AAttribute.h"
#include "attributes/AAttributePath.h"
#include "attributes/IAttributeMgr.h"
#include "description/AJSRule.h"
#include "description/AJobSettingsParser.h"
#include "description/IPrinterInformation.h"
#include "description/JSRuleText.h"
#include "foundation/AQWExceptions.h"

using namespace JSRuleText;
using com_qw_dropwell_util_2_3_3::AAttributePath;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;

namespace {

bool IsIdentifier(JSParseToken const& token, JSIdentifierKind a, JSIdentifierKind b,
                  JSIdentifierKind c) {
    return token.kind == kIdentifierToken &&
           (token.subkind == a || token.subkind == b || token.subkind == c);
}

// A quoted operand's text without its first and its last character.
std::string Unquote(std::string const& text) {
    // The size test also protects the subtraction, which would wrap around for texts shorter than
    // two characters. Sets lose their braces here in the same way as strings lose their quotes.
    return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

}  // namespace

// Wraps a verdict in the same kind of token that a parsed leaf carries, so a parent operator
// treats computed and written operands alike. The start and end span the judged expression, which
// lets error messages point at it.
JSParseToken AJSRule::Result(bool value, uint64_t start, uint64_t end) const {
    return JSParseToken(kIdentifierToken, start, end, value ? kTrueIdentifier : kFalseIdentifier);
}

std::string const& AJSRule::DependencyValue(ASetting* setting,
                                            DependencyValues const& values) const {
    // The builders always supply every setting a rule names; anything else is a fault of
    // the caller, never a reason to invent a value.
    auto found = values.find(setting);
    if (found == values.end()) throw AQWInternalException();
    return found->second;
}

bool AJSRule::Evaluate(DependencyValues const& values, AQWString const& codeName,
                       std::string const& valueName) const {
    // A rule without a tree sets no condition and holds for every combination.
    if (!fTree) return true;
    JSParseToken const result = EvaluateSubTree(*fTree, values, codeName, valueName);
    // Only a true token accepts the value. A tree that yields some other token, such as a lone
    // setting name, counts as false rather than as an error.
    return result.kind == kIdentifierToken && result.subkind == kTrueIdentifier;
}

// Evaluates a node by first evaluating the operands it needs, then combining their tokens. Operand
// types are checked here, where a wrong one raises a ParseException with its place in the text. A
// wrong number of children means a malformed tree and raises an internal exception. The recursion
// goes as deep as the tree, which is why kMaxTreeDepth matters.
JSParseToken AJSRule::EvaluateSubTree(JSParseTree const& node, DependencyValues const& values,
                                      AQWString const& codeName,
                                      std::string const& valueName) const {
    // Leaves stand for themselves: names, paths, sets and quoted values are returned unevaluated,
    // and the operator above decides what they mean.
    if (node.children.empty()) return node.value;
    JSParseToken const& op = node.value;
    std::vector<JSParseTree> const& children = node.children;
    auto const arityIs = [&](size_t n) {
        if (children.size() != n) throw AQWInternalException();
    };
    auto const evaluate = [&](size_t i) {
        return EvaluateSubTree(children[i], values, codeName, valueName);
    };

    switch (op.kind) {
        case kNotToken: {
            arityIs(1);
            JSParseToken const operand = evaluate(0);
            if (!IsBooleanToken(operand)) {
                throw ParseException("Operand of the 'not' operator must be a boolean value",
                                     op.start, op.end);
            }
            return Result(operand.subkind == kFalseIdentifier, op.start, operand.end);
        }
        case kAndToken:
        case kOrToken: {
            arityIs(2);
            static char const kMessage[] =
                "Operands of the 'and' and 'or' operators must be boolean values";
            JSParseToken const left = evaluate(0);
            if (!IsBooleanToken(left)) throw ParseException(kMessage, op.start, op.end);
            bool const leftTrue = left.subkind == kTrueIdentifier;
            // A false left side settles 'and', and a true one settles 'or'. The right side is then
            // neither evaluated nor type-checked, so an error in it surfaces only in combinations
            // that reach it. Its end is taken from the unevaluated child's own token.
            if (op.kind == kAndToken ? !leftTrue : leftTrue) {
                return Result(leftTrue, left.start, children[1].value.end);
            }
            JSParseToken const right = evaluate(1);
            if (!IsBooleanToken(right)) throw ParseException(kMessage, op.start, op.end);
            // The left side did not settle the matter, so the result is simply that of the right
            // side.
            return Result(right.subkind == kTrueIdentifier, left.start, right.end);
        }
        case kInToken: {
            arityIs(2);
            JSParseToken const tested = evaluate(0);
            JSParseToken const set = evaluate(1);
            if (!IsIdentifier(tested, kSettingIdentifier, kCurrentValueIdentifier,
                              kRegionIdentifier)) {
                throw ParseException(
                    "The first operand of the 'in' operator must be a setting or 'Region'",
                    tested.start, tested.end);
            }
            if (set.kind != kSetToken) {
                throw ParseException(
                    "The second operand of the 'in' operator must be a set in curly braces",
                    set.start, set.end);
            }
            // The set is still raw text at this point and is cut into members on every evaluation.
            // "{A, B}" becomes "A" and " B", and trimming each member below makes the blank
            // harmless.
            std::vector<std::string> members;
            SplitText(Unquote(GetTokenText(set)), ',', members);
            std::string name;
            if (tested.subkind == kRegionIdentifier) {
                IPrinterInformation* info =
                    fParser != nullptr ? fParser->GetPrinterInformation() : nullptr;
                if (info == nullptr) throw AQWInternalException();
                name = ToBytes(info->GetRegion());
            } else if (tested.subkind == kSettingIdentifier) {
                // A named setting is tested with the value it has in this combination, while the
                // current-value identifier is tested with the value being judged.
                name = DependencyValue(tested.setting, values);
            } else {
                name = valueName;
            }
            bool found = false;
            for (std::string const& member : members) {
                std::string trimmed = Trim(member);
                // Inside a set, the current-value name stands for the value being judged, so such
                // a member matches when that value is the one tested.
                if (trimmed == kCurrentValueName) trimmed = valueName;
                if (trimmed == name) {
                    found = true;
                    break;
                }
            }
            return Result(found, tested.start, children.back().value.end);
        }
        case kHasAttributeToken:
        case kWithValueToken:
        case kWithAxesValueToken:
            break;
        default:
            throw AQWInternalException();
    }

    // The three attribute operators share the subject and path operands; the two 'with' forms take
    // the wanted value as a third.
    arityIs(op.kind == kHasAttributeToken ? 2 : 3);
    JSParseToken const subject = evaluate(0);
    JSParseToken const path = evaluate(1);
    if (!IsIdentifier(subject, kSettingIdentifier, kCurrentValueIdentifier, kPrinterIdentifier)) {
        throw ParseException(
            "The 'has attribute' operator can be applied only to settings or the special value "
            "'Printer'",
            subject.start, subject.end);
    }
    if (path.kind != kIdentifierToken || path.subkind != kPathIdentifier) {
        throw ParseException("The second operand of the 'has attribute' operator must be a path",
                             path.start, path.end);
    }
    if (fParser == nullptr) throw AQWInternalException();
    AAttribute* start = FindIdentifierAttribute(subject, values, codeName, valueName);
    std::vector<std::string> const components =
        ExpandPathKeywords(Unquote(GetTokenText(path)), *start, values, *fParser);
    // The reference points into the parser's cache. It stays valid while the third operand is
    // evaluated, because inserting into a std::map does not move existing entries.
    CachedAttribute const& found = LookUpPath(start, components);
    uint64_t const end = children.back().value.end;
    // A missing element makes all three operators false. This comes before the third operand is
    // looked at, so a wanted value of the wrong kind is reported only when the path exists.
    if (found.first == nullptr) return Result(false, subject.start, end);
    if (op.kind == kHasAttributeToken) return Result(true, subject.start, end);

    JSParseToken const wanted = evaluate(2);
    if (wanted.kind != kIdentifierToken || wanted.subkind != kValueIdentifier) {
        throw ParseException(op.kind == kWithValueToken
                                 ? "The second operand of the 'with value' operator must be a "
                                   "quoted value string"
                                 : "The second operand of the 'with axes-value' operator must be "
                                   "a quoted value string",
                             wanted.start, wanted.end);
    }
    std::string text = Unquote(GetTokenText(wanted));
    if (op.kind == kWithValueToken) {
        if (text == kCurrentValueName) text = valueName;
        // Compares the whole text exactly. An element whose type is kAttribTypeNone was cached
        // with empty text, so it matches only an empty wanted value.
        return Result(found.second == text, subject.start, end);
    }

    // Splits at the first equals sign: "Size=A4" asks for value "A4" on axis "Size", and in
    // "X=Y=Z" the value is "Y=Z". Without an equals sign the same text serves as both axis name
    // and value.
    std::string axis = text;
    std::string::size_type const equals = text.find('=');
    if (equals != std::string::npos) {
        axis = text.substr(0, equals);
        text = text.substr(equals + 1);
    }
    if (text == kCurrentValueName) text = valueName;
    std::vector<AQWString> const axes = found.first->GetMatrixAxes();
    AQWString axisName;
    AQWString wantedValue;
    // Bytes that cannot be converted to text cannot equal any axis or cell name, so the test is
    // false rather than an error.
    if (!ToString(axis, axisName) || !ToString(text, wantedValue)) {
        return Result(false, subject.start, end);
    }
    // The place of the axis in the matrix's axis list is also the place of its value in the dotted
    // cell names. With axes Tray and Size, "Size=A4" gives index 1, and a cell named "Upper.A4"
    // matches because its part 1 is "A4".
    size_t index = 0;
    while (index < axes.size() && !(axes[index] == axisName)) ++index;
    if (index == axes.size()) return Result(false, subject.start, end);
    unsigned int const count = found.first->GetNumChildren(true);
    for (unsigned int i = 0; i < count; ++i) {
        AAttribute* child = found.first->GetIndexedChild(i, true);
        if (child == nullptr) continue;
        std::vector<AQWString> parts;
        child->GetName().ParseDelimitedString(UniChar('.'), parts);
        // The length test skips children whose names have too few parts for this axis. One
        // matching cell is enough, whatever its values on the other axes.
        if (parts.size() > index && parts[index] == wantedValue) {
            return Result(true, subject.start, end);
        }
    }
    return Result(false, subject.start, end);
}

// Finds the element where a path begins. The printer identifier gives the root tag. A named
// setting gives the child of its values tag named after its value in the combination, and the
// current-value identifier does the same with codeName and the value being judged.
AJSRule::AAttribute* AJSRule::FindIdentifierAttribute(JSParseToken const& subject,
                                                      DependencyValues const& values,
                                                      AQWString const& codeName,
                                                      std::string const& valueName) const {
    if (fParser == nullptr || subject.kind != kIdentifierToken) throw AQWInternalException();
    switch (subject.subkind) {
        case kPrinterIdentifier:
            return fParser->GetPrinterRootTag();
        case kSettingIdentifier: {
            AAttribute* tag = fParser->GetSettingValuesTag(ToName(GetTokenText(subject)));
            return tag->GetNamedChild(ToName(DependencyValue(subject.setting, values)), true);
        }
        case kCurrentValueIdentifier:
            return fParser->GetSettingValuesTag(codeName)->GetNamedChild(ToName(valueName), true);
        default:
            throw AQWInternalException();
    }
}

// Answers from the parser's cache, keyed by start element and then by expanded components, and
// searches the tree only on a first request. Rules with the same parser share these entries, and
// this const method adds to them. Later calls return the value text as it was first read.
AJSRule::CachedAttribute const& AJSRule::LookUpPath(
    AAttribute* start, std::vector<std::string> const& components) const {
    PathCache& paths = fParser->GetPathCache()[start];
    auto found = paths.find(components);
    if (found != paths.end()) return found->second;

    CachedAttribute record(nullptr, std::string());
    AAttributePath path;
    bool decodable = true;
    for (std::string const& component : components) {
        AQWString name;
        if (!ToString(component, name)) {
            // No element can carry a name that is not text.
            decodable = false;
            break;
        }
        path.AppendPathComponent(name);
    }
    // An undecodable component leaves the record null, just like a path that leads nowhere.
    if (decodable) record.first = start->GetRelativeChildNoThrow(path, true);
    // The value text is read only from elements that have a type; for others the cached text stays
    // empty.
    if (record.first != nullptr && record.first->GetType(true) != kAttribTypeNone) {
        record.second = ToBytes(record.first->GetValueText(true));
    }
    // Failed lookups are stored as well, so a missing path is searched for only once. The returned
    // reference is to the stored record, not to the local one.
    return paths.emplace(components, record).first->second;
}

std::vector<std::string> AJSRule::ExpandPathKeywords(std::string const& path,
                                                     AAttribute const& start,
                                                     DependencyValues const& values,
                                                     AJobSettingsParser const& parser) {
    std::vector<std::string> components;
    components.reserve(5);
    std::vector<std::string> words;
    SplitPathWords(path, words);
    // Words must be expanded from left to right, since a matrix cell keyword uses the components
    // already produced to find its matrix.
    for (std::string const& word : words) {
        ExpandPathKeyword(components, word, start, values, parser);
    }
    return components;
}

// Appends exactly one component for the word. Plain words and attribute manager keywords are kept
// as written, a setting keyword becomes that setting's value in the combination, and a matrix cell
// keyword becomes the name of the cell found.
void AJSRule::ExpandPathKeyword(std::vector<std::string>& components, std::string const& word,
                                AAttribute const& start, DependencyValues const& values,
                                AJobSettingsParser const& parser) {
    std::string inner;
    if (!IsPathKeyword(word, inner)) {
        components.push_back(word);
        return;
    }
    // Looks up a setting's value by code name. Settings named only inside a path must therefore be
    // in the combination too, which is why ExtractSubTreeDependencies collects them.
    auto const valueOf = [&](std::string const& codeName) -> std::string const& {
        auto found = values.find(parser.SettingFromCodeName(ToName(codeName)));
        if (found == values.end()) throw AQWInternalException();
        return found->second;
    };
    switch (GetPathKeywordType(inner, parser)) {
        case kSettingKeyword:
            components.push_back(valueOf(inner));
            return;
        case kAttributeMgrKeyword:
            components.push_back(word);
            return;
        default:
            break;
    }
    std::vector<std::string> names;
    MatrixCellNames(inner, names);
    std::vector<AQWString> coordinates;
    // Each name inside the keyword is a setting whose value gives one coordinate, in the order
    // written. A value that cannot be converted to text cannot address a cell, so the lookup ends
    // with a not-found exception.
    for (std::string const& name : names) {
        AQWString coordinate;
        if (!ToString(valueOf(name), coordinate)) throw AQWNotFoundException();
        coordinates.push_back(coordinate);
    }
    // The matrix is the element reached by the components so far. If "a" and "b" precede the
    // keyword, it is the element at that path below the start; if the keyword comes first, it is
    // the start itself.
    AAttribute const* matrix = &start;
    if (!components.empty()) {
        AAttributePath prefix;
        for (std::string const& component : components)
            prefix.AppendPathComponent(ToName(component));
        matrix = start.GetRelativeChild(prefix, true);
    }
    components.push_back(ToBytes(matrix->GetMatrixCell(coordinates)->GetName()));
}

// The order of the tests decides ambiguous keywords: the matrix cell prefix wins over everything,
// and a key known to the attribute manager wins over a setting of the same name. Without a
// manager, whatever lacks the prefix is taken as a setting.
int AJSRule::GetPathKeywordType(std::string const& keyword, AJobSettingsParser const& parser) {
    if (keyword.compare(0, kMatrixCell.size(), kMatrixCell) == 0) return kMatrixCellKeyword;
    IPrinterInformation* info = parser.GetPrinterInformation();
    IAttributeMgr* mgr = info != nullptr ? info->GetAttributeMgr() : nullptr;
    AQWString name;
    AQWString scratch;
    // Only whether the key exists matters; the path written to scratch is not used.
    if (mgr != nullptr && ToString(keyword, name) && mgr->GetPathForKey(name, scratch)) {
        return kAttributeMgrKeyword;
    }
    return kSettingKeyword;
}

void AJSRule::ExtractDependencies(std::set<AQWString>& names) const {
    if (fTree) ExtractSubTreeDependencies(*fTree, names);
}

// Walks the whole tree, including right sides that evaluation may skip, because which side decides
// depends on the combination. The names tell a caller which settings the values passed to Evaluate
// must cover. The current-value identifier adds nothing, as its value arrives separately.
void AJSRule::ExtractSubTreeDependencies(JSParseTree const& node,
                                         std::set<AQWString>& names) const {
    JSParseToken const& token = node.value;
    if (token.kind == kIdentifierToken && token.subkind == kSettingIdentifier) {
        names.insert(ToName(GetTokenText(token)));
    } else if (token.kind == kIdentifierToken && token.subkind == kPathIdentifier &&
               fParser != nullptr) {
        // Cut like evaluation cuts, so that every setting a path expands is a dependency.
        std::vector<std::string> words;
        SplitPathWords(Unquote(GetTokenText(token)), words);
        for (std::string const& word : words) {
            std::string inner;
            if (!IsPathKeyword(word, inner)) continue;
            // Attribute manager keywords add no name, since expansion keeps them as written and
            // looks up no value for them.
            int const kind = GetPathKeywordType(inner, *fParser);
            if (kind == kSettingKeyword) {
                names.insert(ToName(inner));
            } else if (kind == kMatrixCellKeyword) {
                std::vector<std::string> cellNames;
                MatrixCellNames(inner, cellNames);
                for (std::string const& name : cellNames) names.insert(ToName(name));
            }
        }
    }
    for (JSParseTree const& child : node.children) ExtractSubTreeDependencies(child, names);
}
