#pragma once

// State records of the legacy real-time topic as the callback tests build and send them.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "legacy/service/callbacks.h"
#include "legacy_fixture.h"

namespace legacy_test {

/// Six values from `first`, `step` apart.
inline std::vector<double> six(double first, double step = 0.0)
{
    std::vector<double> values;
    for (int i = 0; i < 6; ++i)
        values.push_back(first + step * i);
    return values;
}

/// A state record that every field can take.
inline kest::legacy::StateRecord stateRecord()
{
    kest::legacy::StateRecord r;
    r.actual_q = six(0.1, 0.1);
    r.actual_current = six(1.0, 1.0);
    r.target_q = six(0.2, 0.1);
    r.target_qd = six(0.5);
    r.joint_temperatures = six(30.0, 1.0);
    r.actual_TCP_pose = {0.4, -0.1, 0.3, 0.0, 0.0, kPi / 2};
    r.actual_qd = six(0.25);
    r.actual_joint_voltage = six(48.0);
    r.target_current = six(2.0);
    return r;
}

/// The record's lists in the topic's order, as the controller sends them.
inline json stateValues(const kest::legacy::StateRecord &r)
{
    return json::array({r.actual_q, r.actual_current, r.target_q, r.target_qd, r.joint_temperatures,
                        r.actual_TCP_pose, r.actual_qd, r.actual_joint_voltage, r.target_current});
}

/// A value that the integer field made from `list` cannot take, so the record holding it is dropped.
struct UntakeableValue
{
    std::string name;
    std::vector<double> kest::legacy::StateRecord::*list;
    double value;
};

/// 1e308, 3.5e38 (beyond the float range too), NaN and both infinities in each list behind an
/// integer field: the current, the speed and the target current.
inline std::vector<UntakeableValue> untakeableIntegerValues()
{
    using kest::legacy::StateRecord;
    const struct
    {
        const char *name;
        std::vector<double> StateRecord::*list;
    } lists[] = {{"actual_current", &StateRecord::actual_current},
                 {"actual_qd", &StateRecord::actual_qd},
                 {"target_current", &StateRecord::target_current}};
    const struct
    {
        const char *name;
        double value;
    } values[] = {
        {"1e308", 1e308}, {"3.5e38", 3.5e38}, {"NaN", kNaN}, {"infinity", kInf}, {"-infinity", -kInf}};
    std::vector<UntakeableValue> rows;
    for (const auto &list : lists)
        for (const auto &value : values)
            rows.push_back({std::string(list.name) + " " + value.name, list.list, value.value});
    return rows;
}

} // namespace legacy_test
