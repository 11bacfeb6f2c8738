-- stamp_writer names the client that wrote a row in the column its trigger gives; procedures name
-- the writer themselves. Runs in a rolled-back transaction.
begin;
select plan(4);
select * from test_support.two_schools() \gset

create table public.writer_probe (id uuid primary key default gen_random_uuid(), body text, recorded_by uuid);
create trigger writer_probe_stamp before insert or update on public.writer_probe
  for each row execute function velmora_private.stamp_writer('recorded_by');
grant select, insert, update on public.writer_probe to authenticated;

select test_support.act_as(:'teacher_a');
insert into public.writer_probe (body, recorded_by) values ('first', :'admin_b') returning id as probe \gset
select is((select recorded_by from public.writer_probe where id = :'probe'), :'teacher_a'::uuid,
          'a client''s insert names the caller, whatever the row said');
select test_support.act_as(:'admin_a');
update public.writer_probe set body = 'second' where id = :'probe';
select is((select recorded_by from public.writer_probe where id = :'probe'), :'admin_a'::uuid,
          'a client''s update names the caller');
reset role;

insert into public.writer_probe (body, recorded_by) values ('third', :'teacher_b') returning id as owned \gset
select is((select recorded_by from public.writer_probe where id = :'owned'), :'teacher_b'::uuid,
          'a procedure''s write keeps the writer it names');

create trigger writer_probe_typo before insert on public.writer_probe
  for each row execute function velmora_private.stamp_writer('recorder');
select test_support.act_as(:'teacher_a');
select is(test_support.outcome('insert into public.writer_probe (body) values (''fourth'')'),
          'XX000: stamp_writer on writer_probe needs the name of one of its columns',
          'a trigger that names no column of its table fails (a fault, not a sentence for the user)');
reset role;

select * from finish();
rollback;
