#!/usr/bin/env bash
# test-certificates.sh, sourced: make_certificates PASSWORD makes in the
# current folder, for one test run (never committed), a test CA (ca.pem)
# and three certificates in .pfx files with PASSWORD: good.pfx for code
# signing, server.pfx for servers only, expired.pfx for code signing but
# expired. Their certificates are NAME.pem, their subjects
# "霁县教育局测试签名（NAME）".
make_certificates() {
    local password=$1
    openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=score-query test CA" \
        -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign" \
        -keyout ca.key -out ca.pem || return 1
    cat >ca.cnf <<'CNF'
[ca]
default_ca = test
[test]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
CNF
    : >index.txt
    echo 1000 >serial
    # leaf NAME USAGE [openssl ca date options]: NAME.pfx with the password.
    leaf() {
        local name=$1 usage=$2
        shift 2
        printf 'keyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$usage" >"$name.ext"
        openssl req -newkey rsa:2048 -nodes -utf8 -subj "/CN=霁县教育局测试签名（$name）" \
            -keyout "$name.key" -out "$name.csr" &&
            openssl ca -batch -notext -config ca.cnf -cert ca.pem -keyfile ca.key -utf8 \
                -extfile "$name.ext" -in "$name.csr" -out "$name.pem" "$@" &&
            openssl pkcs12 -export -inkey "$name.key" -in "$name.pem" -certfile ca.pem \
                -passout "pass:$password" -out "$name.pfx"
    }
    leaf good codeSigning -days 10 &&
        leaf server serverAuth -days 10 &&
        leaf expired codeSigning -startdate 20250101000000Z -enddate 20251231120000Z
}
