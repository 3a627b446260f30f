// The attribute decoder of setting values.
#include "values/AAttributeValueDecoder.h"

#include "attributes/IAttributeMgr.h"
#include "foundation/AQWException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/SettingValueConstants.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Runs a step that may raise: "not found" anywhere on the way counts as an absent key, any
// other exception of the family as a value of another type.
template <class Step>
int Guarded(Step step) {
    // The catch for AQWNotFoundException has to stand first: behind the wider AQWException it
    // would not be reached, and absent keys would be answered as a wrong type. Exceptions outside
    // the family, such as a failed allocation, pass through to the caller.
    try {
        return step();
    } catch (AQWNotFoundException const&) {
        return kDecodeKeyAbsent;
    } catch (AQWException const&) {
        return kDecodeWrongType;
    }
}

// The element a scalar read takes: the value's own element for "value" without a child
// "value", else the element at the key's path; null when the key is absent.
AAttribute const* ScalarElement(AAttributeValueDecoder const& decoder, AAttribute const& element,
                                AQWString const& key) {
    // ReadScalar calls this inside Guarded, so an exception from the walk also becomes an answer
    // code. A real child named "value" wins over the element's own content.
    const bool exists = decoder.KeyExists(key);
    if (!exists && key == kSettingValueKey) {
        return &element;
    }
    if (!exists) {
        return nullptr;
    }
    return element.GetRelativeChild(AAttributePath(key), true);
}

template <class T, class Get>
int ReadScalar(AAttributeValueDecoder const& decoder, AAttribute const& element,
               AQWString const& key, T& out, Get get) {
    return Guarded([&] {
        AAttribute const* found = ScalarElement(decoder, element, key);
        if (found == nullptr) {
            return kDecodeKeyAbsent;
        }
        // The assignment comes after the getter has returned, so a value of another type leaves
        // out as it was.
        out = get(found->GetValue(true));
        return kDecodeRead;
    });
}

// The children of the key's element, converted one by one into a new vector that replaces
// the out-vector only when every child converted.
template <class T, class Convert>
int ReadArray(AAttributeValueDecoder const& decoder, AAttribute const& element,
              AQWString const& key, std::vector<T>& out, Convert convert) {
    if (!decoder.KeyExists(key)) {
        return kDecodeKeyAbsent;
    }
    return Guarded([&] {
        AAttribute const* array = element.GetRelativeChild(AAttributePath(key), true);
        std::vector<AAttribute*> children;
        array->GetChildren(children);
        std::vector<T> values;
        values.reserve(children.size());
        for (AAttribute const* child : children) {
            T value{};
            // The first child that does not convert ends the read and drops the values gathered so
            // far. With children 1, 2 and a string, an integer read answers kDecodeWrongType and
            // out keeps its old content.
            if (!convert(*child, value)) {
                return kDecodeWrongType;
            }
            values.push_back(value);
        }
        // An element without children gets here too: out becomes empty and the answer is
        // kDecodeRead, which tells an empty array from an absent key.
        out.swap(values);
        return kDecodeRead;
    });
}

}  // namespace

bool AAttributeValueDecoder::KeyExists(AQWString const& key) const {
    return fElement.RelativeChildExists(AAttributePath(key), true);
}

// The scalar reads make no type test of their own. A mismatch shows as an exception from the
// getter, which Guarded turns into kDecodeWrongType.
int AAttributeValueDecoder::ReadBooleanForKey(AQWString const& key, bool& out) const {
    return ReadScalar(*this, fElement, key, out,
                      [](AAttribVal const& value) { return value.GetBoolean(); });
}

int AAttributeValueDecoder::ReadIntegerForKey(AQWString const& key, int& out) const {
    // Answered before the tree is looked at, so a child of this name is not reached by an integer
    // read. KeyExists and the other reads treat the key as an ordinary path, so KeyExists can be
    // false where this read succeeds.
    if (key == kSettingValueOrdinalKey) {
        out = fOrdinal;
        return kDecodeRead;
    }
    return ReadScalar(*this, fElement, key, out,
                      [](AAttribVal const& value) { return value.GetInteger(); });
}

int AAttributeValueDecoder::ReadFloatForKey(AQWString const& key, double& out) const {
    return ReadScalar(*this, fElement, key, out,
                      [](AAttribVal const& value) { return value.GetFloat(); });
}

int AAttributeValueDecoder::ReadStringForKey(AQWString const& key, AQWString& out) const {
    // Only the string read knows this key; elsewhere it is a plain child path.
    if (key == kSettingValueCodeNameKey) {
        return Guarded([&] {
            out = fElement.GetName();
            return kDecodeRead;
        });
    }
    return ReadScalar(*this, fElement, key, out,
                      [](AAttribVal const& value) { return value.GetString(); });
}

int AAttributeValueDecoder::ReadDataForKey(AQWString const& key, ABuffer& out) const {
    return ReadScalar(*this, fElement, key, out,
                      [](AAttribVal const& value) { return value.GetData(); });
}

int AAttributeValueDecoder::ReadArrayOfStringsForKey(AQWString const& key,
                                                     std::vector<AQWString>& out) const {
    return ReadArray(*this, fElement, key, out, [](AAttribute const& child, AQWString& value) {
        // This conversion refuses no child, so a mixed array is read in full: a string child with
        // the text "A4" gives "A4", and an integer child named "duplex" gives "duplex".
        value = child.GetType(true) == kAttribTypeString ? child.GetValue(true).GetString()
                                                         : child.GetName();
        return true;
    });
}

int AAttributeValueDecoder::ReadArrayOfIntegersForKey(AQWString const& key,
                                                      std::vector<int>& out) const {
    return ReadArray(*this, fElement, key, out, [](AAttribute const& child, int& value) {
        // One child of another type makes ReadArray refuse the whole array.
        if (child.GetType(true) != kAttribTypeInteger) {
            return false;
        }
        value = child.GetValue(true).GetInteger();
        return true;
    });
}

int AAttributeValueDecoder::ReadArrayOfFloatsForKey(AQWString const& key,
                                                    std::vector<double>& out) const {
    return ReadArray(*this, fElement, key, out, [](AAttribute const& child, double& value) {
        // Integer children are not widened: an array holding 1.5 and an integer 2 is refused.
        if (child.GetType(true) != kAttribTypeFloat) {
            return false;
        }
        value = child.GetValue(true).GetFloat();
        return true;
    });
}

int AAttributeValueDecoder::ReadURLForKey(AQWString const& key, AQWString& out) const {
    // Unlike the scalar reads, this one does not fall back to the element's own content: "value"
    // without such a child is absent.
    if (!KeyExists(key)) {
        return kDecodeKeyAbsent;
    }
    return Guarded([&] {
        AQWString url =
            fElement.GetRelativeChild(AAttributePath(key), true)->GetValue(true).GetString();
        // Without a manager the text is returned as stored, with any leading keyword still in
        // place. TransformPath works on the local string, so an exception from it leaves out
        // unchanged.
        IAttributeMgr const* manager = fElement.GetAttributeMgr();
        if (manager != nullptr) {
            manager->TransformPath(url);
        }
        out = url;
        return kDecodeRead;
    });
}

}  // namespace com_qw_dropwell_util_2_3_3
