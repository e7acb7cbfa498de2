-- The database shipped with the program as db\print.sh.
-- Every row key is id1, assigned by the database. n_ columns hold integers,
-- f_ columns doubles, s_ columns text.

CREATE TABLE tbill (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_no TEXT, s_corp TEXT, s_cargoname TEXT,
  f_price REAL DEFAULT 0, n_count INTEGER DEFAULT 0, f_sumprice REAL DEFAULT 0,
  f_precash REAL DEFAULT 0, f_pay REAL DEFAULT 0, f_recepay REAL DEFAULT 0,
  s_billtime TEXT, s_outtime TEXT, n_ynfinish INTEGER DEFAULT 0,
  s_condition TEXT, s_memo TEXT,
  s_adder TEXT, s_addtime DATETIME, s_updator TEXT, s_updatetime DATETIME
);

CREATE TABLE tcut (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_billno TEXT, s_kinds TEXT, s_size TEXT,
  n_count INTEGER DEFAULT 0, n_addcount INTEGER DEFAULT 0, s_memo TEXT
);

CREATE TABLE tprint (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_billno TEXT, n_unit INTEGER DEFAULT 0, s_paper TEXT, s_color TEXT, s_size TEXT,
  n_count INTEGER DEFAULT 0, s_memo TEXT
);

CREATE TABLE tbind (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_billno TEXT,
  n_zhuang INTEGER DEFAULT 0, n_ding INTEGER DEFAULT 0, n_xinfeng INTEGER DEFAULT 0,
  n_shu INTEGER DEFAULT 0, n_hupi INTEGER DEFAULT 0, n_dangandai INTEGER DEFAULT 0,
  n_tao INTEGER DEFAULT 0, n_biao INTEGER DEFAULT 0, n_shoutidai INTEGER DEFAULT 0,
  n_zheye INTEGER DEFAULT 0, n_dakong INTEGER DEFAULT 0, n_shuansheng INTEGER DEFAULT 0,
  n_peiye INTEGER DEFAULT 0, n_suoxian INTEGER DEFAULT 0, n_koudao INTEGER DEFAULT 0,
  n_nianye INTEGER DEFAULT 0, n_ge INTEGER DEFAULT 0, n_fumo INTEGER DEFAULT 0,
  s_memo TEXT
);

CREATE TABLE tproduct (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_billno TEXT, s_size TEXT, n_dao INTEGER DEFAULT 0, n_workcount INTEGER DEFAULT 0,
  n_count INTEGER DEFAULT 0, s_memo TEXT
);

-- An order's rows are found by its number: on every load, every save of a
-- change and every delete. Without these each of those reads whole tables.
CREATE INDEX tbill_no ON tbill (s_no);
CREATE INDEX tcut_billno ON tcut (s_billno);
CREATE INDEX tprint_billno ON tprint (s_billno);
CREATE INDEX tbind_billno ON tbind (s_billno);
CREATE INDEX tproduct_billno ON tproduct (s_billno);

CREATE TABLE tAutoId (
  stname TEXT, id INTEGER
);

CREATE TABLE tcustom (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_name TEXT, s_account TEXT, s_contactname TEXT, s_tel TEXT, s_fax TEXT,
  s_address TEXT, s_memo TEXT, s_addtime TEXT,
  n_billcount INTEGER DEFAULT 0, n_nobillcount INTEGER DEFAULT 0,
  f_sumprice REAL DEFAULT 0, f_nosumprice REAL DEFAULT 0
);

CREATE TABLE tstuff (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_name TEXT, s_type TEXT, f_price REAL DEFAULT 0, n_stock INTEGER DEFAULT 0,
  f_sumprice REAL DEFAULT 0, s_memo TEXT, s_adder TEXT, s_addtime TEXT
);

CREATE TABLE tcost (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_billno TEXT, s_name TEXT, n_type INTEGER DEFAULT 0, f_price REAL DEFAULT 0,
  n_count INTEGER DEFAULT 0, f_sumprice REAL DEFAULT 0, s_supplier TEXT, s_man TEXT,
  s_date TEXT, s_memo TEXT, s_adder TEXT, s_addtime TEXT
);

CREATE TABLE toperator (
  id1 INTEGER PRIMARY KEY AUTOINCREMENT,
  s_name TEXT, s_password TEXT, s_realname TEXT, s_gendar TEXT, s_tel TEXT,
  n_logcount INTEGER DEFAULT 0, s_addtime TEXT, s_memo TEXT
);

CREATE TABLE tset (
  keyword TEXT, memo1 TEXT
);

INSERT INTO tAutoId (stname, id) VALUES ('tBill', 1);
INSERT INTO tset (keyword, memo1) VALUES ('LogType', '1');
INSERT INTO tset (keyword, memo1) VALUES ('PaperType', '双胶纸/铜版纸/哑粉纸/新闻纸/牛皮纸/白卡纸/无碳复写纸/不干胶');
INSERT INTO tset (keyword, memo1) VALUES ('PaperColor', '白色/红色/黄色/蓝色/绿色/粉色/四色');
-- The initial administrator password is filled in by the generator, hashed.
INSERT INTO tset (keyword, memo1) VALUES ('AdminPass', :admin_pass_hash);
