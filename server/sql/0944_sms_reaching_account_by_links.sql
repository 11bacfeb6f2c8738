-- A learner's guardian account is looked up from the learner's own links, whatever the planner
-- knows of the tables: on tables not yet analysed (a school that has just imported its learners
-- and their guardians' accounts), it took the school's accounts for a handful and read all of them
-- once for every learner, and the Guardian Contacts of a school of 2,000 learners ran past the
-- statement timeout. The account is read in a lateral subquery of the link, which cannot be
-- planned before the link.
create or replace function velmora_private.reaching_account(p_school uuid, p_student uuid, p_own_phone text)
returns table (id uuid, full_name text, phone text, changed_at timestamptz)
language sql stable
as $$
  select pa.id, pa.full_name, pa.phone, ch.changed_at
  from public.portal_access_students l
  cross join lateral (select pa.id, pa.full_name, pa.phone, pa.created_at
                      from public.portal_access pa
                      where pa.id = l.portal_access_id and pa.school_id = p_school
                        and pa.role = 'guardian' and pa.status = 'active'
                        and velmora_private.sms_phone(pa.phone) is not null
                      limit 1) pa
  left join velmora_private.guardian_number_changes ch on ch.portal_access_id = pa.id
  where btrim(coalesce(p_own_phone, '')) = '' and l.student_id = p_student
  order by pa.created_at, pa.id
  limit 1
$$;
