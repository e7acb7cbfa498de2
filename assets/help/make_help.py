#!/usr/bin/env python3
"""Builds help.chm from the pages beside this script with chmcmd (Debian's
fp-utils). The pages are written in UTF-8 here and handed to the compiler in
code page 936, the code page of a Chinese HTML Help viewer.

usage: make_help.py WORK_DIR OUT_CHM
When chmcmd is missing or fails, the pages go beside OUT_CHM into a folder
"help" instead, and the script says so."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = [
    ('index.html', '印刷账务管理 帮助'),
    ('start.html', '登录与主界面'),
    ('orders.html', '订单'),
    ('stock.html', '库存与耗材'),
    ('customers.html', '客户'),
    ('settings.html', '设置、帐号与数据备份'),
]


def gbk(path, text):
    with open(path, 'wb') as f:
        f.write(text.encode('gbk'))


def main(work, out):
    os.makedirs(work, exist_ok=True)
    for name, _ in PAGES:
        with open(os.path.join(HERE, name), encoding='utf-8') as f:
            gbk(os.path.join(work, name), f.read())
    with open(os.path.join(HERE, 'help.css'), encoding='utf-8') as f:
        gbk(os.path.join(work, 'help.css'), f.read())
    toc = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312"></head><body>',
           '<object type="text/site properties"><param name="ImageType" value="Folder"></object><ul>']
    for name, title in PAGES:
        toc.append('<li><object type="text/sitemap"><param name="Name" value="%s"><param name="Local" value="%s"></object>'
                   % (title, name))
    toc.append('</ul></body></html>')
    gbk(os.path.join(work, 'toc.hhc'), '\n'.join(toc) + '\n')
    chm = 'help.chm'
    project = ['[OPTIONS]', 'Compatibility=1.1 or later', 'Compiled file=' + chm, 'Contents file=toc.hhc',
               'Default topic=index.html', 'Display compile progress=No', 'Language=0x804 Chinese (PRC)',
               'Title=' + PAGES[0][1], '', '[FILES]'] + [n for n, _ in PAGES] + ['help.css', '']
    gbk(os.path.join(work, 'help.hhp'), '\r\n'.join(project))
    built = os.path.join(work, chm)
    if os.path.exists(built):
        os.remove(built)
    tool = shutil.which('chmcmd')
    ok = False
    if tool:
        r = subprocess.run([tool, '--no-html-scan', 'help.hhp'], cwd=work, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT)
        ok = r.returncode == 0 and os.path.exists(built)
        if not ok:
            sys.stderr.write(r.stdout.decode('utf-8', 'replace'))
    if ok:
        shutil.copyfile(built, out + '.tmp')
        os.replace(out + '.tmp', out)
        return 0
    pages = os.path.join(os.path.dirname(out), 'help')
    os.makedirs(pages, exist_ok=True)
    for name, _ in PAGES:
        shutil.copyfile(os.path.join(work, name), os.path.join(pages, name))
    shutil.copyfile(os.path.join(work, 'help.css'), os.path.join(pages, 'help.css'))
    print('make_help: chmcmd could not build help.chm; the pages are in %s' % pages)
    return 0


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
