#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the certificates of the signing tests in the folder given: a root authority, end
# certificates (valid, expired, revoked, one whose issuer signature fails) with PKCS #12 files
# of them, one locked by a password, and the authority's revocation list naming the revoked one.
set -eu
cd "$1"
mkdir -p issued
: > index.txt
echo 1000 > serial
echo 1000 > crlnumber
cat > ca.cnf <<'CNF'
[ ca ]
default_ca = test_ca
[ test_ca ]
database = index.txt
new_certs_dir = issued
certificate = ca.pem
private_key = ca.key
serial = serial
crlnumber = crlnumber
default_md = sha256
default_days = 3650
default_crl_days = 3650
policy = any_name
unique_subject = no
[ any_name ]
commonName = supplied
organizationName = optional
[ signer ]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, nonRepudiation
CNF
openssl genrsa -out ca.key 2048 2>/dev/null
openssl genrsa -out signer.key 2048 2>/dev/null
openssl req -x509 -new -key ca.key -subj "/O=Kelvo Tests/CN=Test Root" -days 3650 -out ca.pem
issue() {  # name, common name, extra options of openssl ca
  name=$1 cn=$2
  shift 2
  openssl req -new -key signer.key -subj "/O=Kelvo Tests/CN=$cn" -out "$name.csr"
  openssl ca -batch -notext -config ca.cnf -extensions signer -in "$name.csr" -out "$name.pem" "$@" 2>/dev/null
}
issue signer "Valid Signer"
issue expired "Expired Signer" -startdate 200101000000Z -enddate 210101000000Z
issue revoked "Revoked Signer"
# A certificate that names the root as its issuer but was signed by another key of that name.
openssl genrsa -out forger.key 2048 2>/dev/null
openssl req -x509 -new -key forger.key -subj "/O=Kelvo Tests/CN=Test Root" -days 3650 -out forger.pem
openssl req -new -key signer.key -subj "/O=Kelvo Tests/CN=Forged Signer" -out forged.csr
openssl x509 -req -in forged.csr -CA forger.pem -CAkey forger.key -set_serial 4242 -days 3650 -out forged.pem 2>/dev/null
openssl ca -batch -config ca.cnf -revoke revoked.pem 2>/dev/null
openssl ca -batch -config ca.cnf -gencrl -out ca.crl 2>/dev/null
for name in signer expired revoked forged; do
  openssl pkcs12 -export -inkey signer.key -in "$name.pem" -certfile ca.pem -passout pass: -out "$name.p12"
done
openssl pkcs12 -export -inkey signer.key -in signer.pem -passout pass:s3cret -out locked.p12
# The encryption of older exporters (RC2 and triple DES), which OpenSSL 3 keeps in its legacy provider.
openssl pkcs12 -export -legacy -inkey signer.key -in signer.pem -passout pass:s3cret -out legacy.p12
