-- Row rules of the sample tables, checked as two members and an anonymous caller; then the same
-- checks are shown to fail once the rules are taken away. Runs in a rolled-back transaction.
begin;
select plan(10);

insert into public.sample_schools (id, name) values
  ('00000000-0000-4000-8000-00000000000a', 'School A'),
  ('00000000-0000-4000-8000-00000000000b', 'School B');
insert into auth.users (id, email) values
  ('00000000-0000-4000-8000-0000000000a1', 'a-member@pgtap.test'),
  ('00000000-0000-4000-8000-0000000000b1', 'b-member@pgtap.test');
insert into public.sample_members (user_id, school_id) values
  ('00000000-0000-4000-8000-0000000000a1', '00000000-0000-4000-8000-00000000000a'),
  ('00000000-0000-4000-8000-0000000000b1', '00000000-0000-4000-8000-00000000000b');
insert into public.sample_notes (school_id, body) values
  ('00000000-0000-4000-8000-00000000000a', 'note of a'),
  ('00000000-0000-4000-8000-00000000000b', 'note of b');

-- Each check acts as a caller and reports whether the rule held.
create function pg_temp.rule_outcomes() returns table (rule text, held boolean)
language plpgsql as $$
declare
  v_other uuid := '00000000-0000-4000-8000-00000000000b';
  v_bodies text[];
  v_count integer;
begin
  perform test_support.act_as('00000000-0000-4000-8000-0000000000a1');
  select array_agg(body order by body) into v_bodies from public.sample_notes;
  rule := 'a member reads only its school''s notes';
  held := v_bodies is not distinct from array['note of a'];
  return next;

  rule := 'a member cannot add a note to another school';
  begin
    insert into public.sample_notes (school_id, body) values (v_other, 'planted');
    held := false;
  exception when insufficient_privilege then
    held := true;
  end;
  return next;

  update public.sample_notes set body = 'changed' where school_id = v_other;
  get diagnostics v_count = row_count;
  rule := 'a member cannot change another school''s notes';
  held := v_count = 0;
  return next;

  delete from public.sample_notes where school_id = v_other;
  get diagnostics v_count = row_count;
  rule := 'a member cannot delete another school''s notes';
  held := v_count = 0;
  return next;

  perform test_support.act_as_anon();
  rule := 'an anonymous caller reads nothing';
  begin
    perform count(*) from public.sample_notes;
    held := false;
  exception when insufficient_privilege then
    held := true;
  end;
  return next;

  perform set_config('role', 'none', true);
end $$;

select ok(held, rule) from pg_temp.rule_outcomes();

-- Without the rules (an open policy and table grants for everyone) every check must fail.
drop policy sample_notes_school on public.sample_notes;
create policy sample_notes_open on public.sample_notes for all using (true) with check (true);
grant select, insert, update, delete on public.sample_notes to anon;
select ok(not held, rule || ' (fails without its rule)') from pg_temp.rule_outcomes();

select * from finish();
rollback;
