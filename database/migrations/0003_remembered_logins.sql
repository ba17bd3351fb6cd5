-- Logins remembered by a desktop ("记住用户名与密码"): the desktop keeps a
-- random token in its login.ini instead of the password, and the server keeps
-- only the token's SHA-256 here, out of the client account's reach
-- (sp_login, sp_login_remembered, sp_forget_login). A new password ends every
-- remembered login of its user.
CREATE TABLE tb_login_token (
  token_hash char(64) CHARACTER SET ascii NOT NULL,
  user_id int NOT NULL,
  created_at datetime NOT NULL,
  PRIMARY KEY (token_hash),
  KEY ix_login_token_user (user_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
