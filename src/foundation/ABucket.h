// ABucket: a property bag of named values of any type, with value semantics.
#ifndef QW_FOUNDATION_ABUCKET_H
#define QW_FOUNDATION_ABUCKET_H

#include <any>
#include <map>
#include <string>

namespace com_qw_dropwell_util_2_3_3 {

class ABucket : public std::map<std::string, std::any> {
public:
    ABucket() = default;
    // Every name and value is copied.
    ABucket(const ABucket& other) = default;
    ABucket& operator=(const ABucket& other);
    ~ABucket() = default;

    void swap(ABucket& other);
    // Removes the entry of that name, if there is one.
    void Remove(const std::string& name);
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
