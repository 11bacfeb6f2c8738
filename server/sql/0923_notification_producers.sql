-- The notifications that other areas' changes produce: submitted marks for the administrators to
-- review, approved results for the period's teachers, and a leave decision for the member of
-- staff who asked.

-- The period's name as staff read it: "Mathematics · Basic 7 (Term 1)".
create function velmora_private.period_label(p_period public.assessment_periods) returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select format('%s · %s (%s)', coalesce(s.name, 'Subject'), coalesce(c.name, 'Class'), coalesce(t.name, 'Term'))
  from (select p_period.subject_id as subject_id, p_period.class_id as class_id, p_period.term_id as term_id) p
  left join public.subjects s on s.id = p.subject_id
  left join public.classes c on c.id = p.class_id
  left join public.terms t on t.id = p.term_id
$$;

create function velmora_private.assessment_periods_notify() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.status = 'submitted' then
    insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
    select new.school_id, u.id, 'Marks submitted for review',
           velmora_private.period_label(new) || ' is ready for results.', 'review', 'assessment_period', new.id::text
    from public.school_users u
    where u.school_id = new.school_id and u.role = 'school_admin'
      and not exists (select from public.staff_profiles p where p.staff_user_id = u.id and p.status = 'inactive');
  elsif new.status = 'approved' then
    insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
    select distinct new.school_id, a.teacher_user_id, 'Results approved',
           'The results of ' || velmora_private.period_label(new) || ' were approved.', 'success',
           'assessment_period', new.id::text
    from public.teacher_assignments a
    join public.terms t on t.id = new.term_id and t.academic_year_id = a.academic_year_id
    where a.school_id = new.school_id and a.class_id = new.class_id and a.subject_id = new.subject_id;
  end if;
  return null;
end $$;
create trigger assessment_periods_notify after update of status on public.assessment_periods
  for each row when (new.status in ('submitted', 'approved') and new.status is distinct from old.status)
  execute function velmora_private.assessment_periods_notify();

create function velmora_private.staff_leave_notify() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
  values (new.school_id, new.staff_user_id,
          case new.status when 'approved' then 'Leave approved' else 'Leave not approved' end,
          format('Your %s leave from %s to %s was %s.', new.leave_type, to_char(new.start_date, 'DD Mon YYYY'),
                 to_char(new.end_date, 'DD Mon YYYY'),
                 case new.status when 'approved' then 'approved' else 'not approved' end)
            || coalesce(' ' || nullif(velmora_private.trim_space(new.admin_note), ''), ''),
          case new.status when 'approved' then 'success' else 'warning' end, 'staff_leave', new.id::text);
  return null;
end $$;
create trigger staff_leave_notify after update of status on public.staff_leave
  for each row when (new.status in ('approved', 'rejected') and new.status is distinct from old.status)
  execute function velmora_private.staff_leave_notify();

