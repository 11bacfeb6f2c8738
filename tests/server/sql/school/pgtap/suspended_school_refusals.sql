-- Staff of a suspended school meet one refusal on every road that changes something: SQLSTATE
-- 42501 from procedures and HTTP 403 from edge functions, with the same sentence, so the client
-- can tell a lost right from a business refusal; reads and refusals of other kinds keep their form.
-- Runs in a rolled-back transaction.
begin;
select plan(4);
select * from test_support.one_school('S', 'Shut Basic', 'Ama Mensah') \gset
update public.schools set platform_status = 'suspended', suspension_reason = 'Licence unpaid'
 where id = :'school';
select set_config('ss.admin', :'admin', true), set_config('ss.teacher', :'teacher', true),
       set_config('ss.class_teacher', :'class_teacher', true) \g /dev/null

-- An edge function's answer to the caller: its status and its error ('done' without one).
create function pg_temp.edge(p_function text, p_body jsonb, p_user uuid) returns text
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  perform test_support.act_as(p_user);
  execute format('select (r).status, (r).body from (select edge.%I($1, $2) as r) c', p_function)
    into v_reply using p_body, '{}'::jsonb;
  perform set_config('role', 'none', true);
  return v_reply.status || ': ' || coalesce(v_reply.body ->> 'error', 'done');
end $$;

select results_eq(
  format($$select pg_temp.edge(f, b::jsonb, u) from (values
    ('send_teacher_invitation', '{"action": "create", "email": "new@t.test", "fullName": "Esi Ofori", "role": "teacher", "linkTarget": "native"}', %1$L::uuid),
    ('send_teacher_invitation', '{"action": "delete_pending", "invitationId": "00000000-0000-4000-8000-000000000000"}', %1$L),
    ('send_school_sms', '{"kind": "preview", "message": "School closes early today."}', %1$L),
    ('send_school_sms', '{"kind": "guardian_history"}', %1$L),
    ('send_portal_invitation', '{"portalAccessId": "00000000-0000-4000-8000-000000000000"}', %1$L),
    ('send_teacher_invitation', '{"action": "list"}', %1$L),
    ('send_teacher_invitation', '{"action": "create", "email": "new@t.test", "fullName": "Esi Ofori", "role": "teacher"}', %2$L)
  ) v(f, b, u)$$, :'admin', :'teacher'),
  $$values ('403: This school workspace is suspended. Changes are not allowed.'),
           ('403: This school workspace is suspended. Changes are not allowed.'),
           ('403: This school workspace is suspended. Changes are not allowed.'),
           ('403: This school workspace is suspended. Changes are not allowed.'),
           ('403: This school workspace is suspended. Changes are not allowed.'),
           ('200: done'),
           ('200: Only a school administrator can manage teacher invitations.')$$,
  'edge functions refuse the suspended school''s administrator with 403 and the sentence; its list '
  'of invitations is still read, and a teacher is still told that the work is an administrator''s');

-- Every procedure the client may call, by each staff role of the suspended school, with no
-- arguments given: whatever speaks of the suspension says it with 42501.
create temp table outcomes (name text, who text, outcome text);
grant insert on outcomes to authenticated;
do $$
declare
  v_procedure record;
  v_user record;
  v_call text;
begin
  for v_procedure in
    select p.proname, p.proargnames, p.proargtypes, p.pronargs
      from pg_catalog.pg_proc p join pg_catalog.pg_namespace n on n.oid = p.pronamespace
     where n.nspname = 'public' and p.prokind = 'f'
       and has_function_privilege('authenticated', p.oid, 'execute')
  loop
    v_call := format('select public.%I(%s)', v_procedure.proname, coalesce((
      select string_agg(format('%I => null::%s', a.name, format_type(v_procedure.proargtypes[a.n - 1], null)), ', ')
        from unnest(v_procedure.proargnames[1:v_procedure.pronargs]) with ordinality a(name, n)), ''));
    for v_user in select who, current_setting('ss.' || replace(who, ' ', '_'))::uuid as id
                    from unnest(array['admin', 'teacher', 'class teacher']) who loop
      perform test_support.act_as(v_user.id);
      insert into outcomes values (v_procedure.proname, v_user.who, test_support.outcome(v_call));
      perform set_config('role', 'none', true);
    end loop;
  end loop;
end $$;

select is_empty(
  $$select name, who, outcome from outcomes
     where outcome ilike '%suspend%'
       and outcome <> '42501: This school workspace is suspended. Changes are not allowed.'$$,
  'no procedure refuses the suspended school otherwise than with 42501');
select results_eq(
  $$select name, outcome from outcomes where who = 'admin'
      and name in ('set_current_academic_year', 'velmora_save_portal_access', 'velmora_save_marks_batch')
    order by name$$,
  $$values ('set_current_academic_year', '42501: This school workspace is suspended. Changes are not allowed.'),
           ('velmora_save_marks_batch', '42501: This school workspace is suspended. Changes are not allowed.'),
           ('velmora_save_portal_access', '42501: This school workspace is suspended. Changes are not allowed.')$$,
  'the sweep reached the procedures: changes of the year, marks and portal access are refused');
select is((select outcome from outcomes where who = 'admin' and name = 'velmora_school_audit'), 'done',
          'a read still answers');

select * from finish();
rollback;
