// The records of a roster CSV as the office exports it (UTF-8, the header
// naming the columns), for the web tests and benchmark; the rosters they
// read are the project's own, already checked by rostergen.
'use strict';

const fs = require('fs');

function records(file) {
  const lines = fs.readFileSync(file, 'utf8').replace(/^\ufeff/, '').split(/\r?\n/).filter((l) => l);
  const header = lines.shift().split(',');
  const col = (name) => header.indexOf(name);
  return lines.map((l) => {
    const f = l.split(',');
    return { id: f[col('身份证号')], ticket: f[col('准考证号')], name: f[col('姓名')], score: f[col('成绩')] };
  });
}

module.exports = { records };
