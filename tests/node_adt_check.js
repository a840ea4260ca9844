// Every table under a folder as node_adt reads it, against tovin-table's info and dump: the
// fields (name, type, length), the record count, the rows, and each value but MEMO, which
// node_adt does not read; MEMO values are compared with what adm_check read from the memo
// file, after it checked that file's layout.
// Usage: node node_adt_check.js FOLDER TOVIN_TABLE ADM_CHECK   (NODE_PATH finds node_adt)
//
// node_adt reads NULLs as values: a NULL INTEGER as null, a NULL SHORTINT as -32768 and a
// NULL DOUBLE as a tiny negative number (its marker's bits). Our engine gives a NULL as its
// type's empty value (0, blanks), so those readings count as 0. Texts compare as node_adt
// gives them: NULs dropped, blanks trimmed at both ends.
'use strict';
const Adt = require('node_adt');
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');

const [folder, tovinTable, admCheck] = process.argv.slice(2);
const kTypes = {4: 'CHARACTER', 5: 'MEMO', 10: 'DOUBLE', 11: 'INTEGER', 12: 'SHORTINT'};
const kNullDouble = Buffer.from([0x20, 0, 0, 0, 0, 0, 0, 0x80]).readDoubleLE(0);
const kMaxFaults = 20;

// Until every table was compared, the run has failed: node_adt may stop calling back.
process.exitCode = 1;

function tablesUnder(dir) {
  let found = [];
  for (const entry of fs.readdirSync(dir, {withFileTypes: true}).sort((a, b) => a.name < b.name ? -1 : 1)) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) found = found.concat(tablesUnder(p));
    else if (/\.adt$/i.test(entry.name)) found.push(p);
  }
  return found;
}

function run(program, args) {
  return execFileSync(program, args, {encoding: 'utf8', maxBuffer: 1 << 30,
                                      stdio: ['ignore', 'pipe', 'pipe']});
}
function jsonLines(text) { return text.split('\n').filter((l) => l.length).map((l) => JSON.parse(l)); }

// node_adt throws from its own callbacks on a file it cannot make sense of: that fails the
// table being read, not the whole run.
let failReading = null;
process.on('uncaughtException', (e) => {
  if (!failReading) throw e;
  failReading(new Error('node_adt fails on it: ' + e.message));
});

function readWithNodeAdt(file) {
  return new Promise((resolve, reject) => {
    failReading = reject;
    new Adt().open(file, 'windows-1252', (err, t) => {
      if (err) return reject(new Error('node_adt cannot open it: ' + err));
      const rows = [];
      t.eachRecord((e, record) => {
        if (e) return reject(new Error('node_adt cannot read a row: ' + e));
        rows.push(record);
      }, (e) => {
        t.close();
        if (e) return reject(new Error('node_adt: ' + e));
        resolve({header: t.header, columns: t.columns, rows});
      });
    });
  });
}

// Whether node_adt's reading of a field equals ours.
function same(type, theirs, ours) {
  switch (type) {
    case 'CHARACTER': return typeof ours === 'string' && theirs === ours.replace(/\0/g, '').trim();
    case 'INTEGER': return (theirs === null ? 0 : theirs) === ours;
    case 'SHORTINT': return (theirs === -32768 ? 0 : theirs) === ours;
    case 'DOUBLE':
      if (Object.is(theirs, kNullDouble)) return ours === 0;
      if (!Number.isFinite(theirs)) return ours === null;  // dump prints no infinity or NaN
      return theirs === ours;
  }
  return false;
}

async function compare(file, faults) {
  const fault = (what) => faults.push(file + ': ' + what);
  const info = JSON.parse(run(tovinTable, ['info', '--json', file]));
  const ours = jsonLines(run(tovinTable, ['dump', file]));
  const names = info.fields.map((f) => f[0]);
  const types = info.fields.map((f) => String(f[1]).toUpperCase());
  let counted = {values: 0, memos: 0};

  let memos = null;
  if (types.includes('MEMO')) {
    try {
      memos = jsonLines(run(admCheck, ['--json', file]));
    } catch (e) {
      fault('adm_check: ' + String(e.stderr || e.message).trim());
    }
    if (memos && memos.length !== ours.length)
      fault(`adm_check reads ${memos.length} rows, dump prints ${ours.length}`);
  }
  const theirs = await readWithNodeAdt(file);
  if (theirs.columns.length !== info.fields.length)
    return fault(`node_adt reads ${theirs.columns.length} fields, info ${info.fields.length}`);
  info.fields.forEach(([name, , length], i) => {
    const c = theirs.columns[i];
    if (c.name !== name) fault(`field ${i + 1}: node_adt reads the name "${c.name}", info "${name}"`);
    if (kTypes[c.type] !== types[i])
      fault(`field "${name}": type code ${c.type}, info says ${types[i]}`);
    if (c.length !== length) fault(`field "${name}": length ${c.length}, info says ${length}`);
  });
  if (theirs.header.recordCount !== info.records)
    fault(`node_adt finds ${theirs.header.recordCount} records, info ${info.records}`);
  if (theirs.rows.length !== ours.length)
    fault(`node_adt reads ${theirs.rows.length} rows, dump prints ${ours.length}`);

  const n = Math.min(theirs.rows.length, ours.length);
  for (let r = 0; r < n && faults.length < kMaxFaults; ++r) {
    const keys = Object.keys(ours[r]);
    if (keys.join('\u0001') !== names.join('\u0001')) fault(`row ${r + 1}: dump's keys ${keys}`);
    names.forEach((name, i) => {
      const mine = ours[r][name];
      if (types[i] === 'MEMO') {
        if (!memos || !memos[r]) return;
        if (memos[r][name] !== mine)
          fault(`row ${r + 1}, field "${name}": dump ${JSON.stringify(mine)}, adm_check ` +
                JSON.stringify(memos[r][name]));
        else counted.memos++;
      } else if (!same(types[i], theirs.rows[r][name], mine)) {
        fault(`row ${r + 1}, field "${name}" (${types[i]}): node_adt ` +
              `${JSON.stringify(theirs.rows[r][name])}, dump ${JSON.stringify(mine)}`);
      } else {
        counted.values++;
      }
    });
  }
  return {rows: ours.length, ...counted};
}

(async () => {
  const files = tablesUnder(folder);
  const faults = [];
  const total = {tables: 0, rows: 0, values: 0, memos: 0};
  for (const file of files) {
    try {
      const c = await compare(file, faults);
      if (c) {
        total.rows += c.rows;
        total.values += c.values;
        total.memos += c.memos;
      }
    } catch (e) {
      faults.push(file + ': ' + String(e.stderr || e.message).trim());
    }
    total.tables++;
    if (faults.length >= kMaxFaults) break;
  }
  if (files.length === 0) faults.push(folder + ': no tables');
  console.log(`${total.tables} tables, ${total.rows} rows: ${total.values} values as node_adt ` +
              `reads them, ${total.memos} memo values as adm_check reads them`);
  for (const f of faults) console.log('FAILED: ' + f);
  process.exitCode = faults.length ? 1 : 0;
})();
