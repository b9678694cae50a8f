"""The temperature-control chart reads as a table of its curve, with its operating point.

Started with a stored custom temperature curve (see CURVE in CMakeLists.txt), the "PC
control" tab opens in the advanced view with that curve's chart. Its table must hold one row
per point: the CPU temperature, then the curve's value there; its description names the
operating point at the simulated CPU temperature; the control-kind selector says which kind
is chosen, and every control of the view is named. The same for the pump and fan power page
behind it, with stored custom pump and fan curves (PUMP, FAN): one row per point, the CPU
temperature, the pump's and the fan's power.
"""

import json
import os
import atspi_app as a

LANG = os.environ.get("POLARUNE_LANG", "en")
CURVE = json.loads(os.environ["POLARUNE_TEST_CURVE"])
PUMP = json.loads(os.environ["POLARUNE_TEST_PUMP"])
FAN = json.loads(os.environ["POLARUNE_TEST_FAN"])
POWER_LINK = {"en": "Pump and fan power >>", "zh": "水泵风扇功率详细设置>>"}[LANG]
POWER_CHART = {"en": "Power", "zh": "功率"}[LANG]
CPU_TEMPERS = [10, 20, 30, 40, 50, 60, 70, 80, 90, 100]
TEMPERATURE_CONTROL = {"en": "Temp control", "zh": "温度控制"}[LANG]
number = a.number


def main():
    app = a.find_app()
    # The advanced view needs a connected new-protocol cooler.
    a.wait_connected(app)
    tabs = a.find_all(app, role="page tab")
    a.press(tabs[2])

    chart = a.find(app, role="table", where=a.showing)
    columns, rows = a.table_rows(chart)
    if len(columns) != 2 or not all(columns):
        a.fail(f"expected two named columns (CPU temperature, value), got {columns}")
    if len(rows) != len(CURVE):
        a.fail(f"expected {len(CURVE)} rows, got {len(rows)}: {rows}")
    for i, row in enumerate(rows[:len(CURVE)]):
        if number(row[0]) != CPU_TEMPERS[i] or number(row[1]) != CURVE[i]:
            a.fail(f"row {i}: {row}, expected CPU temperature {CPU_TEMPERS[i]} "
                   f"and value {CURVE[i]}")
    if not chart.name:
        a.fail("the chart has no name")
    # The simulated CPU reads 45 °C; the operating point sits there.
    if "45.0" not in (chart.description or ""):
        a.fail(f"the chart's description does not give the operating point: "
               f"{chart.description!r}")

    kinds = a.find_all(app, role="radio button", where=a.showing)
    checked = [k.name for k in kinds if a.states(k).contains(a.pyatspi.STATE_CHECKED)]
    if checked != [TEMPERATURE_CONTROL]:
        a.fail(f"the kind selector should say {TEMPERATURE_CONTROL!r} is chosen; "
               f"checked: {checked}, all: {[k.name for k in kinds]}")
    # Everything else on the advanced view (the point fields, the selector) is named too.
    checked = a.check_names(app, "PC control, advanced view", LANG)
    print(f"chart {chart.name!r}: {rows}; {checked} named nodes checked", flush=True)

    # The pump and fan power page: one chart, two curves, both custom.
    a.press(a.find(app, role="push button", name=POWER_LINK, where=a.showing))
    power = a.find(app, role="table", name=POWER_CHART, where=a.showing)
    columns, rows = a.table_rows(power)
    if len(columns) != 3 or not all(columns):
        a.fail(f"expected three named columns (CPU temperature, pump, fan), got {columns}")
    expected = [[t, p, f] for t, p, f in zip(CPU_TEMPERS, PUMP, FAN)]
    if [[number(c) for c in row] for row in rows] != expected:
        a.fail(f"pump and fan table {rows}, expected {expected}")
    checked = a.check_names(app, "pump and fan power page", LANG)
    print(f"chart {power.name!r}: {rows}; {checked} named nodes checked", flush=True)
    a.finish()


main()
