-- A sign-in with an address that has no account checks a password as a stored account's is
-- checked, so that how long the answer takes does not tell a caller which addresses have one.
-- The work is counted, not timed: each road evaluates bcrypt once.
begin;
select plan(3);

set local track_functions = 'all';
insert into auth.users (email, encrypted_password, email_confirmed_at)
  values ('worked@pgtap.test', extensions.crypt('right-pass', extensions.gen_salt('bf', 10)), now());

create temporary table crypt_calls (road text, calls bigint) on commit drop;
create function pg_temp.crypt_calls() returns bigint language sql as $$
  select coalesce(pg_stat_get_xact_function_calls('extensions.crypt(text,text)'::regprocedure), 0)
$$;

insert into crypt_calls values ('before', pg_temp.crypt_calls());
select is(auth.grant_password('worked@pgtap.test', 'wrong', '192.0.2.40') #>> '{error,error_code}',
          'invalid_credentials', 'a wrong password is refused');
insert into crypt_calls values ('account', pg_temp.crypt_calls());
select is(auth.grant_password('nobody-here@pgtap.test', 'wrong', '192.0.2.41') #>> '{error,error_code}',
          'invalid_credentials', 'an address without an account is refused in the same words');
insert into crypt_calls values ('no account', pg_temp.crypt_calls());

select is(array[(select calls from crypt_calls where road = 'account') -
                 (select calls from crypt_calls where road = 'before'),
             (select calls from crypt_calls where road = 'no account') -
                 (select calls from crypt_calls where road = 'account')],
          array[1, 1]::bigint[],
          'each road checks one password with bcrypt');

select * from finish();
rollback;
