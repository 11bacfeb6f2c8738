-- velmora_save_portal_access removes the links it drops before it changes the account's status, so
-- that a learner dropped from an account activated in the same save is never reached through it
-- in between: each statement notes the account its learners are reached through (0941), and a
-- dropped learner would be noted moving to the account and back.

create or replace function public.velmora_save_portal_access(p_access_id uuid, p_status text, p_profile boolean,
                                                  p_results boolean, p_reports boolean, p_attendance boolean,
                                                  p_students jsonb)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin('Only a school administrator can manage portal access.');
  v_access public.portal_access;
  v_students uuid[];
begin
  select * into v_access from public.portal_access where id = p_access_id and school_id = v_school for update;
  if not found then
    raise exception 'Portal access account was not found in your school.';
  end if;
  if p_status is null or p_status not in ('active', 'pending', 'suspended') then
    raise exception 'Portal access status must be active, pending or suspended.';
  end if;
  if p_profile is null or p_results is null or p_reports is null or p_attendance is null then
    raise exception 'Portal access rights must each be on or off.';
  end if;
  if jsonb_typeof(p_students) is distinct from 'array' or jsonb_array_length(p_students) > 200
     or exists (select from jsonb_array_elements(p_students) e
                where jsonb_typeof(e) <> 'string'
                   or e #>> '{}' !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$') then
    raise exception 'A selected learner does not belong to your school.';
  end if;
  -- The ids in the order given, each once.
  select coalesce(array_agg(id order by first_at), '{}') into v_students
  from (select (e #>> '{}')::uuid as id, min(n) as first_at
        from jsonb_array_elements(p_students) with ordinality s(e, n) group by 1) ids;
  if v_access.role = 'learner' and cardinality(v_students) > 1 then
    raise exception 'A learner account can be linked to one learner only.';
  end if;
  if (select count(*) from public.students st where st.id = any (v_students) and st.school_id = v_school)
     <> cardinality(v_students) then
    raise exception 'A selected learner does not belong to your school.';
  end if;

  delete from public.portal_access_students
   where portal_access_id = p_access_id and not (student_id = any (v_students));
  update public.portal_access
     set status = p_status, can_view_profile = p_profile, can_view_results = p_results,
         can_view_report_cards = p_reports, can_view_attendance = p_attendance
   where id = p_access_id;
  insert into public.portal_access_students (portal_access_id, student_id, relationship, is_primary)
  select p_access_id, s.id, case when v_access.role = 'learner' then 'self' else 'guardian' end, s.n = 1
  from unnest(v_students) with ordinality s(id, n)
  on conflict (portal_access_id, student_id)
    do update set relationship = excluded.relationship, is_primary = excluded.is_primary;
  perform velmora_private.audit(v_school, auth.uid(), 'portal_access.saved', 'portal_access', p_access_id::text,
                                jsonb_build_object('status', p_status, 'learners', cardinality(v_students)));
end $$;
