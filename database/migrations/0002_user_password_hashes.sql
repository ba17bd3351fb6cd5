-- Passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in a table of their
-- own, which the client account may not read: the login and every change of
-- a password go through routines (sp_login, sp_set_user_password) that run
-- as their definer. Every user keeps the password he has: it is hashed here
-- and the plain column goes. A missing password counted as an empty one and
-- still does.

CREATE TABLE tb_user_password (
  user_id int NOT NULL,
  salt binary(16) NOT NULL,
  iterations int NOT NULL,
  hash char(64) CHARACTER SET ascii NOT NULL,
  changed_at datetime NOT NULL,
  PRIMARY KEY (user_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The routines are loaded after the migrations, so this file brings its own
-- copy of the hash function (routines.sql, fn_pbkdf2_sha256: the same
-- computation) and drops it again.
DELIMITER $$
CREATE FUNCTION fn_m0002_pbkdf2(p_password BLOB, p_salt BLOB, p_iterations INT) RETURNS CHAR(64) CHARSET ascii
  DETERMINISTIC NO SQL
BEGIN
  DECLARE v_key BLOB DEFAULT p_password;
  DECLARE v_ipad BLOB DEFAULT '';
  DECLARE v_opad BLOB DEFAULT '';
  DECLARE v_u BLOB;
  DECLARE v_t1, v_t2, v_t3, v_t4, v_byte BIGINT UNSIGNED;
  DECLARE i INT DEFAULT 1;
  IF p_password IS NULL OR p_salt IS NULL OR p_iterations IS NULL OR p_iterations < 1 THEN
    RETURN NULL;
  END IF;
  IF LENGTH(v_key) > 64 THEN
    SET v_key = UNHEX(SHA2(v_key, 256));
  END IF;
  SET v_key = RPAD(v_key, 64, X'00');
  WHILE i <= 64 DO
    SET v_byte = ASCII(SUBSTRING(v_key, i, 1));
    SET v_ipad = CONCAT(v_ipad, CHAR(v_byte ^ 54)), v_opad = CONCAT(v_opad, CHAR(v_byte ^ 92)), i = i + 1;
  END WHILE;
  SET v_u = UNHEX(SHA2(CONCAT(v_opad, UNHEX(SHA2(CONCAT(v_ipad, p_salt, X'00000001'), 256))), 256));
  SET v_t1 = 0, v_t2 = 0, v_t3 = 0, v_t4 = 0, i = 0;
  REPEAT
    SET v_t1 = v_t1 ^ CONV(HEX(SUBSTRING(v_u, 1, 8)), 16, 10), v_t2 = v_t2 ^ CONV(HEX(SUBSTRING(v_u, 9, 8)), 16, 10),
        v_t3 = v_t3 ^ CONV(HEX(SUBSTRING(v_u, 17, 8)), 16, 10), v_t4 = v_t4 ^ CONV(HEX(SUBSTRING(v_u, 25, 8)), 16, 10),
        v_u = UNHEX(SHA2(CONCAT(v_opad, UNHEX(SHA2(CONCAT(v_ipad, v_u), 256))), 256)), i = i + 1;
  UNTIL i >= p_iterations END REPEAT;
  RETURN LOWER(CONCAT(LPAD(CONV(v_t1, 10, 16), 16, '0'), LPAD(CONV(v_t2, 10, 16), 16, '0'),
                      LPAD(CONV(v_t3, 10, 16), 16, '0'), LPAD(CONV(v_t4, 10, 16), 16, '0')));
END$$
DELIMITER ;

INSERT INTO tb_user_password (user_id, salt, iterations, hash, changed_at)
SELECT id, RANDOM_BYTES(16), 20000, '', NOW() FROM tb_user;
UPDATE tb_user_password p JOIN tb_user u ON u.id = p.user_id
   SET p.hash = fn_m0002_pbkdf2(CAST(COALESCE(u.password, '') AS BINARY), p.salt, p.iterations);

DROP FUNCTION fn_m0002_pbkdf2;

ALTER TABLE tb_user DROP COLUMN password;
