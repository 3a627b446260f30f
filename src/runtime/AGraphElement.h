// AGraphElement: the id, caller data and algorithm scratch slot shared by vertices and edges.
#ifndef QW_RUNTIME_AGRAPHELEMENT_H
#define QW_RUNTIME_AGRAPHELEMENT_H

#include <any>

namespace com_qw_dropwell_util_2_3_3 {

class AGraph;

class AGraphElement {
public:
    explicit AGraphElement(unsigned long id);
    AGraphElement(const AGraphElement& other);
    AGraphElement& operator=(const AGraphElement&) = delete;
    virtual ~AGraphElement();

    virtual void SetData(std::any data);
    virtual std::any GetData() const;

    unsigned long GetID() const { return fID; }

    // Strict order of every edge set: by id, so that walks are the same from run to run; the
    // address only separates distinct elements that share an id (elements of two different
    // graphs), so a foreign element never matches one of ours.
    static bool Precedes(const AGraphElement* a, const AGraphElement* b) {
        if (a->fID != b->fID)
            return a->fID < b->fID;
        return a < b;
    }

private:
    friend class AGraph;

    unsigned long fID;
    std::any fData;
    mutable std::any fExtraData; // owned by the running graph algorithm
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
