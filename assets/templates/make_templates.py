#!/usr/bin/env python3
"""Writes the spreadsheet templates of the program folder's Temple\\ folder.

One template per list page (the list export writes the title into A1, the
footer into A2 and one row per selected grid row from row 4 on, the serial
number in column A) and the work ticket of the order editor, whose cells the
ticket export addresses one by one.

Only the standard library: the .xlsx files are zip archives of a few XML
parts written here directly. Output is byte-for-byte reproducible.

    make_templates.py OUTPUT_DIR
"""

import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOC_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
ZIP_TIME = (2024, 1, 1, 0, 0, 0)

FOOTER = "TavrinAccount 印刷账簿 · Tavrin 软件出品    制表时间："

# ---------------------------------------------------------------- styles

FONT = "宋体"
# Cell formats (cellXfs index) used below.
S_DEFAULT, S_TITLE, S_FOOTER, S_HEADER = 0, 1, 2, 3
S_DATA_LEFT, S_DATA_CENTER, S_DATA_RIGHT = 4, 5, 6
S_LABEL, S_VALUE, S_NUMBER, S_SECTION, S_VALUE_WRAP = 7, 8, 9, 10, 11

STYLES = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="{MAIN_NS}">
<fonts count="5">
<font><sz val="11"/><name val="{FONT}"/><family val="3"/><charset val="134"/></font>
<font><b/><sz val="16"/><name val="{FONT}"/><family val="3"/><charset val="134"/></font>
<font><i/><sz val="9"/><color rgb="FF595959"/><name val="{FONT}"/><family val="3"/><charset val="134"/></font>
<font><b/><sz val="10"/><name val="{FONT}"/><family val="3"/><charset val="134"/></font>
<font><sz val="10"/><name val="{FONT}"/><family val="3"/><charset val="134"/></font>
</fonts>
<fills count="3">
<fill><patternFill patternType="none"/></fill>
<fill><patternFill patternType="gray125"/></fill>
<fill><patternFill patternType="solid"><fgColor rgb="FFDDE6F2"/><bgColor indexed="64"/></patternFill></fill>
</fills>
<borders count="2">
<border><left/><right/><top/><bottom/><diagonal/></border>
<border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right><top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom><diagonal/></border>
</borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="12">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>
<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="left" vertical="center"/></xf>
<xf numFmtId="0" fontId="3" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="1"><alignment horizontal="center" vertical="center" wrapText="1"/></xf>
<xf numFmtId="0" fontId="4" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="left" vertical="center"/></xf>
<xf numFmtId="0" fontId="4" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>
<xf numFmtId="0" fontId="4" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="right" vertical="center"/></xf>
<xf numFmtId="0" fontId="3" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>
<xf numFmtId="0" fontId="4" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="left" vertical="center"/></xf>
<xf numFmtId="0" fontId="4" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="right" vertical="center"/></xf>
<xf numFmtId="0" fontId="3" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="1"><alignment horizontal="left" vertical="center"/></xf>
<xf numFmtId="0" fontId="4" fillId="0" borderId="1" xfId="0" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="left" vertical="top" wrapText="1"/></xf>
</cellXfs>
<cellStyles count="1"><cellStyle name="常规" xfId="0" builtinId="0"/></cellStyles>
<dxfs count="1"><dxf><border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right><top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom></border></dxf></dxfs>
<tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/>
</styleSheet>
"""

# ---------------------------------------------------------------- cells


def col_name(col):
    name = ""
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def parse_ref(ref):
    letters = "".join(ch for ch in ref if ch.isalpha())
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - 64
    return int(ref[len(letters):]), col


def display_width(text):
    """Column width units a text needs: CJK characters take two."""
    return sum(2 if ord(ch) > 0x2E7F else 1 for ch in text)


class Sheet:
    def __init__(self, name):
        self.name = name
        self.cells = {}        # (row, col) -> (value or None, style)
        self.merges = []
        self.widths = {}       # col -> (width, style or None)
        self.heights = {}
        self.frozen_rows = 0
        self.landscape = False
        self.conditional = None  # (range, formula)
        self.print_title_rows = None

    def put(self, ref, value=None, style=S_DEFAULT):
        self.cells[parse_ref(ref)] = (value, style)

    def style_range(self, first, last, style):
        r1, c1 = parse_ref(first)
        r2, c2 = parse_ref(last)
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                value, _ = self.cells.get((r, c), (None, style))
                self.cells[(r, c)] = (value, style)

    def merge(self, first, last, value=None, style=S_DEFAULT):
        self.style_range(first, last, style)
        if value is not None:
            self.put(first, value, style)
        if first != last:
            self.merges.append(f"{first}:{last}")

    def xml(self, strings):
        max_row = max(r for r, _ in self.cells)
        max_col = max(c for _, c in self.cells)
        out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               f'<worksheet xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">']
        out.append('<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>')
        out.append(f'<dimension ref="A1:{col_name(max_col)}{max_row}"/>')
        out.append('<sheetViews><sheetView workbookViewId="0">')
        if self.frozen_rows:
            top = f"A{self.frozen_rows + 1}"
            out.append(f'<pane ySplit="{self.frozen_rows}" topLeftCell="{top}" activePane="bottomLeft" state="frozen"/>'
                       f'<selection pane="bottomLeft" activeCell="{top}" sqref="{top}"/>')
        else:
            out.append('<selection activeCell="A1" sqref="A1"/>')
        out.append('</sheetView></sheetViews>')
        out.append('<sheetFormatPr defaultRowHeight="15"/>')
        out.append("<cols>")
        for col in sorted(self.widths):
            width, style = self.widths[col]
            extra = f' style="{style}"' if style is not None else ""
            hidden = ' hidden="1"' if width == 0 else ""
            out.append(f'<col min="{col}" max="{col}" width="{width}"{extra} customWidth="1"{hidden}/>')
        out.append("</cols><sheetData>")
        for row in range(1, max_row + 1):
            cols = sorted(c for r, c in self.cells if r == row)
            height = self.heights.get(row)
            if not cols and height is None:
                continue
            attrs = f' r="{row}"'
            if height is not None:
                attrs += f' ht="{height}" customHeight="1"'
            out.append(f"<row{attrs}>")
            for col in cols:
                value, style = self.cells[(row, col)]
                ref = f"{col_name(col)}{row}"
                s = f' s="{style}"' if style else ""
                if value is None:
                    out.append(f'<c r="{ref}"{s}/>')
                elif isinstance(value, (int, float)):
                    out.append(f'<c r="{ref}"{s}><v>{value}</v></c>')
                else:
                    out.append(f'<c r="{ref}"{s} t="s"><v>{strings.index(value)}</v></c>')
            out.append("</row>")
        out.append("</sheetData>")
        if self.merges:
            out.append(f'<mergeCells count="{len(self.merges)}">')
            out.extend(f'<mergeCell ref="{m}"/>' for m in self.merges)
            out.append("</mergeCells>")
        if self.conditional:
            rng, formula = self.conditional
            out.append(f'<conditionalFormatting sqref="{rng}"><cfRule type="expression" dxfId="0" priority="1">'
                       f"<formula>{escape(formula)}</formula></cfRule></conditionalFormatting>")
        out.append('<printOptions horizontalCentered="1"/>')
        out.append('<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>')
        orientation = "landscape" if self.landscape else "portrait"
        out.append(f'<pageSetup paperSize="9" orientation="{orientation}" fitToWidth="1" fitToHeight="0"/>')
        out.append("<headerFooter><oddFooter>&amp;C第 &amp;P 页，共 &amp;N 页</oddFooter></headerFooter>")
        out.append("</worksheet>")
        return "".join(out)


class SharedStrings(list):
    def index(self, value):
        if value not in self:
            self.append(value)
        return list.index(self, value)

    def xml(self):
        items = "".join(f'<si><t xml:space="preserve">{escape(s)}</t></si>' for s in self)
        return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<sst xmlns="{MAIN_NS}" count="{len(self)}" uniqueCount="{len(self)}">{items}</sst>')


def write_workbook(path, sheet):
    strings = SharedStrings()
    sheet_xml = sheet.xml(strings)
    quoted_name = "'" + sheet.name.replace("'", "''") + "'"
    defined = ""
    if sheet.print_title_rows:
        first, last = sheet.print_title_rows
        defined = (f'<definedNames><definedName name="_xlnm.Print_Titles" localSheetId="0">'
                   f"{escape(quoted_name)}!${first}:${last}</definedName></definedNames>")
    workbook = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                f'<workbook xmlns="{MAIN_NS}" xmlns:r="{REL_NS}">'
                f'<bookViews><workbookView xWindow="0" yWindow="0" windowWidth="19200" windowHeight="10800"/></bookViews>'
                f'<sheets><sheet name={quoteattr(sheet.name)} sheetId="1" r:id="rId1"/></sheets>'
                f'{defined}<calcPr calcId="191029"/></workbook>')
    parts = {
        "[Content_Types].xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            '<Override PartName="/xl/sharedStrings.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
            '<Override PartName="/docProps/core.xml" '
            'ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
            '<Override PartName="/docProps/app.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
            "</Types>"),
        "_rels/.rels": (
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">'
            f'<Relationship Id="rId1" Type="{DOC_REL}/officeDocument" Target="xl/workbook.xml"/>'
            '<Relationship Id="rId2" '
            'Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" '
            'Target="docProps/core.xml"/>'
            f'<Relationship Id="rId3" Type="{DOC_REL}/extended-properties" Target="docProps/app.xml"/>'
            "</Relationships>"),
        "docProps/core.xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            f"<dc:title>{escape(sheet.name)}</dc:title><dc:creator>TavrinAccount</dc:creator>"
            '<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-01T00:00:00Z</dcterms:created>'
            "</cp:coreProperties>"),
        "docProps/app.xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
            "<Application>TavrinAccount</Application></Properties>"),
        "xl/workbook.xml": workbook,
        "xl/_rels/workbook.xml.rels": (
            f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG_REL_NS}">'
            f'<Relationship Id="rId1" Type="{DOC_REL}/worksheet" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{DOC_REL}/styles" Target="styles.xml"/>'
            f'<Relationship Id="rId3" Type="{DOC_REL}/sharedStrings" Target="sharedStrings.xml"/>'
            "</Relationships>"),
        "xl/worksheets/sheet1.xml": sheet_xml,
        "xl/styles.xml": STYLES,
        "xl/sharedStrings.xml": strings.xml(),
    }
    tmp = path.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w") as z:
        for name, content in parts.items():
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, content.encode("utf-8"))
    tmp.replace(path)


# ---------------------------------------------------------------- list pages

# Exported grid columns of each list page: (caption, grid width in pixels,
# grid alignment code: 0 left, 1 right, 2 centre). Caption marks of the grid
# ("#", "￥", "Ω", "♀") become plain words; money columns say their unit.
LIST_PAGES = {
    "BillMs.xlsx": ("订单汇总表", [
        ("订单号", 50, 2), ("单位", 120, 0), ("品名", 80, 0), ("单价(元)", 50, 2), ("数量", 60, 2),
        ("总价(元)", 50, 2), ("订金(元)", 50, 2), ("已付(元)", 50, 2), ("应收(元)", 50, 2),
        ("付货日期", 120, 2), ("下单日期", 120, 1), ("结单否", 50, 1)]),
    "WareHouseMs.xlsx": ("库存材料汇总表", [
        ("材料名称", 120, 0), ("规格", 80, 1), ("平均单价(元)", 60, 2), ("库存量", 60, 2),
        ("库存金额(元)", 60, 2), ("备注", 120, 0)]),
    "CostMs.xlsx": ("耗料收支记录", [
        ("单号", 50, 2), ("材料名称", 80, 0), ("进/出", 50, 1), ("单价(元)", 60, 2), ("数量", 60, 2),
        ("总价(元)", 60, 2), ("进货单位", 100, 0), ("经办人", 60, 0), ("操作时间", 120, 2)]),
    "CustomMs.xlsx": ("客户汇总表", [
        ("单位名称", 120, 0), ("账号", 100, 0), ("订单数", 60, 2), ("未完订单", 60, 2),
        ("订单金额(元)", 80, 2), ("未付金额(元)", 60, 2), ("联系人", 60, 0), ("电话", 100, 0),
        ("传真", 100, 0), ("地址", 100, 0), ("增加时间", 120, 2)]),
    "UserMs.xlsx": ("帐号汇总表", [
        ("用户名", 80, 0), ("姓名", 60, 0), ("性别", 60, 0), ("电话", 100, 0), ("登陆次数", 80, 2),
        ("增加时间", 120, 2), ("备注", 100, 0), ("编号", 40, 2)]),
}

# Rows drawn with borders once column A holds a serial number: grid rows are
# counted in 16 bits, so no export goes past this.
LIST_ROOM = 32768
ALIGN_STYLE = {0: S_DATA_LEFT, 1: S_DATA_RIGHT, 2: S_DATA_CENTER}


def list_sheet(title, columns):
    sheet = Sheet(title)
    last = col_name(len(columns) + 1)
    sheet.merge("A1", f"{last}1", title, S_TITLE)
    sheet.merge("A2", f"{last}2", FOOTER, S_FOOTER)
    sheet.heights[1] = 30
    sheet.heights[2] = 18
    sheet.heights[3] = 22
    sheet.put("A3", "序号", S_HEADER)
    sheet.widths[1] = (6, S_DATA_CENTER)
    for i, (caption, pixels, align) in enumerate(columns, start=2):
        sheet.put(f"{col_name(i)}3", caption, S_HEADER)
        width = max(display_width(caption) + 2, round(pixels / 6.5) + 1)
        sheet.widths[i] = (width, ALIGN_STYLE[align])
    sheet.frozen_rows = 3
    sheet.print_title_rows = (1, 3)
    sheet.landscape = len(columns) > 7
    sheet.conditional = (f"A4:{last}{LIST_ROOM + 3}", '$A4<>""')
    return sheet


# ---------------------------------------------------------------- work ticket


def ticket_sheet():
    s = Sheet("工作传票")
    for col, width in zip(range(1, 12), (11, 11, 9, 8, 8, 9, 8, 8, 8, 10, 12)):
        s.widths[col] = (width, None)
    s.merge("A1", "K1", "工作传票", S_TITLE)
    s.heights[1] = 32
    s.merge("A2", "K2", "单号：     下单日期：   交货日期：", S_FOOTER)

    s.merge("A3", "K3", "订单信息", S_SECTION)
    for row, left, right in ((4, "客户单位", "品名"), (5, "数量", "附注"), (6, "下单日期", "交货日期")):
        s.put(f"A{row}", left, S_LABEL)
        s.merge(f"B{row}", f"E{row}", None, S_VALUE)
        s.put(f"F{row}", right, S_LABEL)
        s.merge(f"G{row}", f"K{row}", None, S_VALUE)
    s.put("A7", "要求", S_LABEL)
    s.merge("B7", "K7", None, S_VALUE_WRAP)
    s.heights[7] = 36

    # Cutting: ten rows 10..19, totals in row 20.
    s.merge("A8", "K8", "裁纸", S_SECTION)
    cut = (("A", "B", "纸张种类", S_VALUE), ("C", "E", "张纸格式", S_VALUE), ("F", "G", "数量(大张)", S_NUMBER),
           ("H", "J", "加放(张)", S_NUMBER), ("K", "K", "备注", S_VALUE))
    for first, last, caption, _ in cut:
        s.merge(f"{first}9", f"{last}9", caption, S_HEADER)
    for row in range(10, 21):
        for first, last, _, style in cut:
            s.merge(f"{first}{row}", f"{last}{row}", None, style)
    s.put("A20", "合计", S_LABEL)
    for ref in ("F20", "H20", "K20"):
        s.put(ref, 0, S_NUMBER)

    # Printing: ten rows 23..32, totals in row 33.
    s.merge("A21", "K21", "印刷", S_SECTION)
    prints = (("A", "A", "联", S_NUMBER), ("B", "B", "纸", S_VALUE), ("C", "C", "色", S_VALUE),
              ("D", "F", "码(线)", S_NUMBER), ("G", "I", "数量(转)", S_NUMBER), ("J", "K", "备注", S_VALUE))
    for first, last, caption, _ in prints:
        s.merge(f"{first}22", f"{last}22", caption, S_HEADER)
    for row in range(23, 34):
        for first, last, _, style in prints:
            s.merge(f"{first}{row}", f"{last}{row}", None, style)
    s.put("A33", "∑0", S_NUMBER)
    s.put("B33", "合计", S_LABEL)
    for ref in ("C33", "D33", "G33"):
        s.put(ref, 0, S_NUMBER)

    # Binding counters: values in B, D and J of rows 35..40, note in B41.
    s.merge("A34", "K34", "装订", S_SECTION)
    binding = (("撞", "钉", "信封"), ("数", "糊皮", "档案袋"), ("套", "裱", "手提袋"),
               ("折页", "打孔", "拴绳"), ("配页", "锁线", "扣刀"), ("粘页", "割", "覆膜"))
    for row, (b, d, j) in enumerate(binding, start=35):
        s.put(f"A{row}", b, S_LABEL)
        s.put(f"B{row}", None, S_NUMBER)
        s.put(f"C{row}", d, S_LABEL)
        s.merge(f"D{row}", f"H{row}", None, S_NUMBER)
        s.put(f"I{row}", j, S_LABEL)
        s.merge(f"J{row}", f"K{row}", None, S_NUMBER)
    s.put("A41", "装订备注", S_LABEL)
    s.merge("B41", "K41", None, S_VALUE_WRAP)
    s.heights[41] = 30

    # Finished product: B43 size, D43 cuts, B44 count, D44 workload, B45 note.
    s.merge("A42", "K42", "成品", S_SECTION)
    s.put("A43", "大小", S_LABEL)
    s.put("B43", None, S_VALUE)
    s.put("C43", "刀数", S_LABEL)
    s.merge("D43", "K43", None, S_VALUE)
    s.put("A44", "成品数量", S_LABEL)
    s.put("B44", None, S_VALUE)
    s.put("C44", "工作量", S_LABEL)
    s.merge("D44", "K44", None, S_VALUE)
    s.put("A45", "备注", S_LABEL)
    s.merge("B45", "K45", None, S_VALUE_WRAP)
    s.heights[45] = 30

    s.merge("A46", "K46", FOOTER, S_FOOTER)
    for row in range(3, 46):
        s.heights.setdefault(row, 18)
    return s


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_templates.py OUTPUT_DIR")
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, (title, columns) in LIST_PAGES.items():
        write_workbook(out / name, list_sheet(title, columns))
    write_workbook(out / "Bill.xlsx", ticket_sheet())


if __name__ == "__main__":
    main()
