// ValuePick: a list of values that may be chosen, with one default value.
#ifndef QW_FOUNDATION_VALUEPICK_H
#define QW_FOUNDATION_VALUEPICK_H

#include <algorithm>
#include <utility>
#include <vector>

// The first element of a pick's CoreFoundation form.
inline constexpr char kValuePickTag[] = "ValuePick";

template <class T>
class ValuePick {
public:
    typedef std::vector<T> list_type;
    typedef typename list_type::iterator iterator;
    typedef typename list_type::const_iterator const_iterator;

    ValuePick() : fValues(), fDefault() {}
    ValuePick(std::vector<T> const& values, T const& defaultValue)
        : fValues(values), fDefault(defaultValue) {}
    ValuePick(ValuePick const& other) = default;
    ValuePick(ValuePick&& other) = default;
    // The complete copy is built first: a failure leaves this pick as it was.
    ValuePick& operator=(ValuePick const& other) {
        ValuePick copy(other);
        swap(copy);
        return *this;
    }
    ValuePick& operator=(ValuePick&& other) = default;
    // The default goes first, then the list.
    ~ValuePick() = default;

    void swap(ValuePick& other) {
        fValues.swap(other.fValues);
        using std::swap;
        swap(fDefault, other.fDefault);
    }

    // On a pick that is a temporary (a getter's answer) the list and the default come back by
    // value, so that `for (auto v : setting->GetValidValues().values())` reads no freed list.
    std::vector<T>& values() & { return fValues; }
    std::vector<T> const& values() const& { return fValues; }
    std::vector<T> values() && { return std::move(fValues); }
    std::vector<T> values() const&& { return fValues; }
    T& defaultVal() & { return fDefault; }
    T const& defaultVal() const& { return fDefault; }
    T defaultVal() && { return std::move(fDefault); }
    T defaultVal() const&& { return fDefault; }

    iterator begin() { return fValues.begin(); }
    const_iterator begin() const { return fValues.begin(); }
    iterator end() { return fValues.end(); }
    const_iterator end() const { return fValues.end(); }
    iterator find(T const& value) { return std::find(fValues.begin(), fValues.end(), value); }
    const_iterator find(T const& value) const {
        return std::find(fValues.begin(), fValues.end(), value);
    }
    // Whatever the default.
    bool empty() const { return fValues.empty(); }

    bool operator==(ValuePick const& other) const {
        return fDefault == other.fDefault && fValues == other.fValues;
    }
    bool operator!=(ValuePick const& other) const { return !(*this == other); }
    // By default first, then the lists position by position (the shorter first when one is
    // a prefix of the other).
    bool operator<(ValuePick const& other) const {
        if (fDefault < other.fDefault) return true;
        if (other.fDefault < fDefault) return false;
        return std::lexicographical_compare(fValues.begin(), fValues.end(), other.fValues.begin(),
                                            other.fValues.end());
    }

private:
    std::vector<T> fValues;
    T fDefault;
};

#endif
