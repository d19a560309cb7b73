#pragma once

#include "controls/query/visualquery/visualquery.h"

#include <QPointer>

namespace TessaryQCon {

// Sets one of the control's busy flags while it lives (boxes being loaded
// unless another is named) and puts back what it held; a control that went
// meanwhile is left alone.
class VisualQuery::BusyScope {
public:
    explicit BusyScope(VisualQuery& control, bool VisualQuery::*flag = &VisualQuery::boxLoading_)
        : control_(&control), flag_(flag), previous_(control.*flag)
    {
        control.*flag = true;
    }
    ~BusyScope()
    {
        if (control_)
            control_.data()->*flag_ = previous_;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<VisualQuery> control_;
    bool VisualQuery::*flag_;
    bool previous_;
};

}  // namespace TessaryQCon
